/*
 * Derives the various forms of an address: what the field shows, what it offers for editing, the
 * keys for pages and sites, scheme and host tests, and a hue and initial for a site. Nearly every
 * function parses its text afresh; when that fails, functions that return an address hand the text
 * back unchanged, and the keys give none. Hue and initial both build on the site key, so pages of
 * one site share them. The only lasting state is the spoof checker, made on first use and then
 * shared.
 */
#include "pellix/model/address_forms.hpp"

#include <algorithm>
#include <array>

#include <unicode/uspoof.h>

#include "pellix/model/address_classify.hpp"
#include "text_scan.hpp"
#include "vuro/base/ascii.hpp"
#include "vuro/base/hash.hpp"
#include "vuro/base/text.hpp"
#include "vuro/url/idna.hpp"
#include "vuro/url/percent_encoding.hpp"
#include "vuro/url/url.hpp"

namespace pellix {

namespace {

using vuro::url::Url;

constexpr std::array<std::string_view, 3> kSecureSchemes = {"https", "about", "data"};
constexpr std::array<std::string_view, 6> kExternalSchemes = {"tel", "sms", "maps", "mailto", "facetime", "itms-apps"};
// Matched against the raw text before the first colon, in lower case, whereas the two lists above
// are matched against the scheme of a parsed address.
constexpr std::array<std::string_view, 10> kAppLinkSchemes = {
    "tel", "sms", "geo", "maps", "mailto", "market", "facetime", "facetime-audio", "itms-apps", "itms-appss",
};
constexpr std::string_view kNoInitial = "\xE2\x80\xA2";  // U+2022 BULLET

template <std::size_t N>
bool in_set(const std::array<std::string_view, N>& set, std::string_view scheme) {
    return std::find(set.begin(), set.end(), scheme) != set.end();
}

bool is_web(const Url& url) { return url.scheme() == "http" || url.scheme() == "https"; }

// White space or a C0 or C1 control character.
bool hides_in_display(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const detail::Scalar s = detail::scalar_at(text, i);
        // The second range starts at 0x7F, so DEL counts as a control character as well.
        if (s.value <= 0x1F || (s.value >= 0x7F && s.value <= 0x9F) || vuro::is_white_space(s.value)) return true;
        i += s.length;
    }
    return false;
}

// One checker for the process: ICU lets threads share one that is not changed.
const USpoofChecker* spoof_checker() {
    // A static local is initialized once even when several threads arrive together. A failure is
    // kept too: the null pointer stays for the rest of the run, and international labels are then
    // shown encoded.
    static const USpoofChecker* const checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* made = uspoof_open(&status);
        uspoof_setRestrictionLevel(made, USPOOF_MODERATELY_RESTRICTIVE);
        // This replaces the default set of checks with these three. ICU calls that receive a
        // failed status do nothing, so the one test below also catches a failed open.
        uspoof_setChecks(made, USPOOF_RESTRICTION_LEVEL | USPOOF_INVISIBLE | USPOOF_MIXED_NUMBERS, &status);
        if (U_FAILURE(status)) {
            uspoof_close(made);
            return static_cast<USpoofChecker*>(nullptr);
        }
        return made;
    }();
    return checker;
}

// Whether a label, written in Unicode, may be shown so: it keeps to the
// scripts one language writes together and cannot pass for a label of
// ASCII letters, as the Cyrillic "аррӏе" passes for "apple".
bool shows_as_written(std::string_view label) {
    const USpoofChecker* checker = spoof_checker();
    if (checker == nullptr) return false;
    const auto length = static_cast<int32_t>(label.size());
    UErrorCode status = U_ZERO_ERROR;
    // A nonzero result names the checks that the label failed. Every doubt, an ICU error included,
    // ends in false and so in the encoded form.
    if (uspoof_checkUTF8(checker, label.data(), length, nullptr, &status) != 0 || U_FAILURE(status)) return false;
    // Should the skeleton outgrow this buffer, ICU reports an error and the label stays encoded;
    // nothing is cut off silently.
    std::string skeleton(label.size() * 4 + 16, '\0');
    status = U_ZERO_ERROR;
    const int32_t written = uspoof_getSkeletonUTF8(checker, 0, label.data(), length, skeleton.data(),
                                                   static_cast<int32_t>(skeleton.size()), &status);
    if (U_FAILURE(status)) return false;
    skeleton.resize(static_cast<std::size_t>(written));
    // The skeleton replaces each character by the one it resembles. If only ASCII is left, the
    // label could be taken for a plain ASCII one, so at least one other byte must remain.
    return !std::ranges::all_of(skeleton, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A host's international labels in Unicode where that cannot mislead, and
// in their encoded form where it could.
std::string shown_host(std::string_view host) {
    std::string shown;
    // The bound is inclusive so that a trailing dot survives: "a." yields the label "a", a dot and
    // then an empty label. After the last label, start is one past the size and the loop ends.
    for (std::size_t start = 0; start <= host.size();) {
        const std::size_t end = std::min(host.find('.', start), host.size());
        const std::string_view label = host.substr(start, end - start);
        std::string written = label.starts_with("xn--") ? vuro::url::domain_to_unicode(label) : std::string(label);
        // Each label is judged by itself, so one host can mix Unicode and encoded labels. A label
        // that decoding did not change skips the spoof check.
        shown.append(written == label || shows_as_written(written) ? written : std::string(label));
        if (end < host.size()) shown.push_back('.');
        start = end + 1;
    }
    return shown;
}

// A user name and password typed into an address stay out of what the field
// shows of it: the screen is no place for a password in the clear.
void drop_credentials(Url& url) {
    if (!url.has_credentials()) return;
    url.set_username("");
    url.set_password("");
}

}  // namespace

std::string addr_display_address(std::string_view text, bool full) {
    auto url = Url::parse(text);
    if (!url || !is_web(*url)) return std::string(text);
    if (full) {
        drop_credentials(*url);
        std::string out(url->href());
        if (url->pathname() == "/" && !url->query() && !url->fragment()) out.pop_back();
        return out;
    }
    std::string host;
    if (auto h = detail::url_host(*url)) {
        // Only domain names are split into labels for decoding; IP addresses are taken as they
        // are.
        host = url->host_kind() == vuro::url::HostKind::domain ? shown_host(*h) : std::string(*h);
    }
    if (host.starts_with("www.")) host.erase(0, 4);
    if (auto port = url->port_number()) host.append(":").append(std::to_string(*port));
    return host;
}

std::string addr_editable_address(std::string_view text) {
    if (text == "about:blank") return {};
    auto url = Url::parse(text);
    if (!url || !is_web(*url)) return std::string(text);
    drop_credentials(*url);
    std::string decoded = vuro::url::percent_decode(url->href());
    // Decoding is all or nothing. "%C3%A9" becomes a readable letter, but a single "%20" or "%0A",
    // or bytes that are not UTF-8, keep the whole address encoded.
    if (!vuro::utf8_is_valid(decoded) || hides_in_display(decoded)) return std::string(url->href());
    return decoded;
}

std::optional<std::string> addr_page_key_url(std::string_view text) {
    const auto url = Url::parse(text);
    if (!url) return std::nullopt;
    if (!is_web(*url) && url->scheme() != "file") return std::nullopt;
    return std::string(url->href_without_fragment());
}

std::string addr_without_credentials(std::string_view text) {
    auto url = Url::parse(text);
    // Text without credentials comes back exactly as given, not rewritten by the parser.
    if (!url || !url->has_credentials()) return std::string(text);
    drop_credentials(*url);
    return std::string(url->href());
}

std::optional<std::string> addr_site_key(std::string_view text) {
    const auto url = Url::parse(text);
    if (!url) return std::nullopt;
    const auto host = detail::url_host(*url);
    if (!host) return std::nullopt;
    std::string key = vuro::ascii_lower(*host);
    if (key.starts_with("www.")) key.erase(0, 4);
    return key;
}

std::string addr_strip_scheme_and_www(std::string_view text) { return std::string(detail::strip_scheme_and_www(text)); }

bool addr_is_secure_scheme(std::string_view text) {
    const auto url = Url::parse(text);
    return url && in_set(kSecureSchemes, url->scheme());
}

bool addr_is_external_scheme(std::string_view text) {
    const auto url = Url::parse(text);
    return url && in_set(kExternalSchemes, url->scheme());
}

bool addr_is_app_link_scheme(std::string_view text) {
    // No parsing here, so the answer depends on the scheme alone, even if the rest would not
    // parse.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    return in_set(kAppLinkSchemes, vuro::ascii_lower(text.substr(0, colon)));
}

bool addr_is_local_host(std::string_view host) {
    const std::string lower = vuro::ascii_lower(host);
    if (lower.empty() || lower == "localhost" || lower.ends_with(".localhost") || lower.ends_with(".local"))
        return true;
    // A name without a dot counts as local, and so does every IP address below, whatever network
    // it belongs to.
    if (lower.find('.') == std::string::npos) return true;
    return addr_is_ip_host(lower) || lower.starts_with('[');
}

std::string addr_upgrade_to_https(std::string_view text) {
    auto url = Url::parse(text);
    if (!url || url->scheme() != "http") return std::string(text);
    if (url->host_kind() != vuro::url::HostKind::domain) return std::string(text);
    // Changing the scheme would keep an explicit port, and https would then be tried on the port
    // given for http; such addresses stay as they are, like local hosts.
    if (addr_is_local_host(url->hostname()) || url->port_number()) return std::string(text);
    if (!url->set_protocol("https")) return std::string(text);
    return std::string(url->href());
}

std::uint16_t addr_site_hue(std::string_view text) {
    const auto key = addr_site_key(text);
    if (!key || key->empty()) return 61;
    // The remainder lies in 0 to 359 and depends only on the site key, so a site keeps its hue
    // between runs. Text without a usable key gets the fixed 61 above.
    return static_cast<std::uint16_t>(vuro::fnv1a32(*key) % 360);
}

std::string addr_site_initial(std::string_view text) {
    const auto key = addr_site_key(text);
    if (!key) return std::string(kNoInitial);
    // Decoding comes first so that an international site gets its own first letter and not the "x"
    // of "xn--". Punctuation is skipped, and a key without any letter or digit gives the bullet.
    const std::string unicode = vuro::url::domain_to_unicode(*key);
    for (std::size_t i = 0; i < unicode.size();) {
        const detail::Scalar s = detail::scalar_at(unicode, i);
        if (detail::is_letter_or_digit(s.value)) return vuro::to_upper(std::string_view(unicode).substr(i, s.length));
        i += s.length;
    }
    return std::string(kNoInitial);
}

}  // namespace pellix
