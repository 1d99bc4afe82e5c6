/*
 * Sorts one line of a filter list into a network rule, a cosmetic rule, a comment, or something
 * ignored or unsupported, and fills the caller's filter objects. parse_standard_line tests the
 * forms in a fixed order, cosmetic markers first and network rules last, because '#' and '$' can
 * also occur inside an address pattern. For a network rule the options are read before the
 * pattern, since match-case decides whether the pattern is lower-cased. Lines in hosts format take
 * their own path through parse_hosts_line. No state lasts between calls, and a filter may be
 * partly filled when the status reports no rule.
 */
#include "rule_parser.hpp"

#include <array>
#include <optional>

#include "keys.hpp"
#include "layout.hpp"

namespace pellix::adblock::detail {
namespace {

using namespace std::string_view_literals;

constexpr std::uint32_t kPopupType = 1u << 12;  // parsed, never requested

struct TypeName {
    std::string_view name;
    std::uint32_t bit;
};

// Bit n is RequestType n.
constexpr std::array<TypeName, 17> kOptionTypeNames{{
    {"document", 1u << 0},
    {"doc", 1u << 0},
    {"subdocument", 1u << 1},
    {"frame", 1u << 1},
    {"script", 1u << 2},
    {"stylesheet", 1u << 3},
    {"css", 1u << 3},
    {"image", 1u << 4},
    {"font", 1u << 5},
    {"media", 1u << 6},
    {"object", 1u << 7},
    {"xmlhttprequest", 1u << 8},
    {"xhr", 1u << 8},
    {"websocket", 1u << 9},
    {"ping", 1u << 10},
    {"other", 1u << 11},
    {"popup", kPopupType},
}};

// No value means only that the name is not a type, so parse_options goes on to try it as another
// option. "all" is no table entry because it stands for a whole set of bits.
std::optional<std::uint32_t> type_bit(std::string_view name) {
    for (const auto& t : kOptionTypeNames)
        if (t.name == name) return t.bit;
    if (name == "all") return bits::kTypeMask | kPopupType;
    return std::nullopt;
}

// Options that only rewrite or redirect what a request loads.
enum class Rewrite : std::uint8_t { none, redirect, other };

// The kind decides the rule's fate in parse_network: a blocking rule with `redirect` is kept as an
// ordinary network rule, while `other` makes the rule ignored.
Rewrite rewrite_option(std::string_view name) {
    if (name == "redirect") return Rewrite::redirect;
    if (name == "rewrite") return Rewrite::redirect;
    if (name == "redirect-rule" || name == "removeparam" || name == "replace" || name == "urltransform" ||
        name == "hls")
        return Rewrite::other;
    return Rewrite::none;
}

// Capitals are refused, so text has to be lower-cased before it is tested here.
bool is_domain_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

bool is_ipv6_literal(std::string_view d) {
    if (d.size() < 3 || d.front() != '[' || d.back() != ']') return false;
    for (char c : d.substr(1, d.size() - 2))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == ':' || c == '.')) return false;
    return true;
}

// One entry of a domain list: "example.com", "sub.example.com", "example.*",
// "127.0.0.1", "[::1]".
bool is_domain_entry(std::string_view d) {
    if (is_ipv6_literal(d)) return true;
    if (d.empty() || d.front() == '.' || d.back() == '.') return false;
    // Only a whole last label may be a wildcard: "example.*" is checked as "example", while
    // "ex*.com" fails on its '*'. The view is a copy, so the caller still stores the name with its
    // ".*".
    if (d.size() > 2 && d.ends_with(".*")) d.remove_suffix(2);
    for (unsigned char c : d)
        if (!is_domain_char(c)) return false;
    return d.find("..") == std::string_view::npos;
}

// Reads "a.com|~b.com" (network, separator '|') or "a.com,~b.com"
// (cosmetic, separator ','). False for an entry that is not a domain.
bool parse_domain_list(std::string_view list, char separator, DomainNames& out) {
    while (!list.empty()) {
        std::size_t end = list.find(separator);
        std::string_view entry = list.substr(0, end);
        // The npos test keeps the loop finite: npos + 1 wraps to 0, and substr(0) would hand back
        // the same list for ever.
        list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) entry.remove_prefix(1);
        while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.remove_suffix(1);
        bool negated = !entry.empty() && entry.front() == '~';
        if (negated) entry.remove_prefix(1);
        std::string name = to_lower(entry);
        // One bad entry rejects the whole list, but names read before it stay in `out`, so a
        // caller must drop the rule on false.
        if (!is_domain_entry(name)) return false;
        (negated ? out.exclude : out.include).push_back(std::move(name));
    }
    return !out.empty();
}

// Where the options of a network rule begin ("$"), or npos. A "$" inside a
// regular expression ("/...$/") is not one.
std::size_t options_start(std::string_view body) {
    // The last '$' is taken, so a pattern may itself contain earlier ones.
    std::size_t dollar = body.rfind('$');
    if (dollar == std::string_view::npos) return dollar;
    if (body.size() > 1 && body.front() == '/') {
        std::size_t last_slash = body.rfind('/');
        // In "/a$/" the '$' is at 2 and the last slash at 3, so the '$' belongs to the expression.
        // In "/ads/$script" the slash at 4 comes before the '$' at 5, and options follow.
        if (last_slash > dollar && last_slash > 0) return std::string_view::npos;
    }
    return dollar;
}

// Collects what the options say without combining it. parse_network does that afterwards, so the
// order in which a rule lists its options makes no difference.
struct Options {
    std::uint32_t include_types = 0, exclude_types = 0;
    std::uint32_t flags = 0;  // party bits, important, match-case, hide exceptions
    // Negation swaps the two: "~third-party" sets first_party_only. With both set no party is
    // left.
    bool first_party_only = false, third_party_only = false;
    Rewrite rewrite = Rewrite::none;
};

// ParseStatus::network here means only that every option was understood. An empty list passes,
// while an empty option between two commas is unsupported. Options are split at each comma, which
// is why a domain value separates its entries with '|'.
ParseStatus parse_options(std::string_view list, bool exception, Options& o, DomainNames& domains) {
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        std::string_view opt = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        bool negated = !opt.empty() && opt.front() == '~';
        if (negated) opt.remove_prefix(1);
        std::size_t eq = opt.find('=');
        // Option names are case-insensitive; no known one is this long.
        std::array<char, 24> lowered;
        std::string_view written = opt.substr(0, eq);
        // This test must stay ahead of the copy, which would otherwise write past the 24
        // characters of `lowered`.
        if (written.size() > lowered.size()) return ParseStatus::unsupported;
        for (std::size_t k = 0; k < written.size(); ++k) lowered[k] = ascii_lower(written[k]);
        // Views the buffer of this round of the loop, so it must not be kept beyond it. Only the
        // first written.size() characters have been set.
        std::string_view name(lowered.data(), written.size());
        std::string_view value = eq == std::string_view::npos ? std::string_view{} : opt.substr(eq + 1);
        // A type name takes no value: "script=1" falls through to the end and is unsupported.
        if (auto bit = type_bit(name); bit && eq == std::string_view::npos) {
            (negated ? o.exclude_types : o.include_types) |= *bit;
        } else if (name == "third-party" || name == "3p") {
            (negated ? o.first_party_only : o.third_party_only) = true;
        } else if (name == "first-party" || name == "1p") {
            (negated ? o.third_party_only : o.first_party_only) = true;
        } else if ((name == "domain" || name == "from") && !negated && !value.empty()) {
            // A repeated domain option adds to the same lists instead of replacing them.
            if (!parse_domain_list(value, '|', domains)) return ParseStatus::unsupported;
        } else if (name == "important" && !negated) {
            o.flags |= bits::kImportant;
        } else if (name == "match-case" && !negated) {
            o.flags |= bits::kMatchCase;
        } else if ((name == "generichide" || name == "ghide") && !negated && exception) {
            // The hide options count only on "@@" rules; on a blocking rule they fall through to
            // unsupported.
            o.flags |= bits::kGenericHide;
        } else if ((name == "elemhide" || name == "ehide") && !negated && exception) {
            o.flags |= bits::kElemHide;
        } else if (Rewrite r = rewrite_option(name); r != Rewrite::none && !negated) {
            if (r == Rewrite::redirect && name == "rewrite" && !value.starts_with("abp-resource:"))
                return ParseStatus::unsupported;
            // `other` sticks once set, so "redirect=x,removeparam=y" and the reverse order both
            // end as `other`.
            if (o.rewrite != Rewrite::other) o.rewrite = r;
        } else {
            // An unknown option rejects the whole rule. Skipping just the option could make the
            // rule match more requests than it was written for.
            return ParseStatus::unsupported;
        }
    }
    return ParseStatus::network;
}

bool has_regex_metachar(std::string_view s) { return s.find_first_of("\\^$.|?*+()[]{}") != std::string_view::npos; }

// Turns the pattern text into anchors and the stored pattern.
void read_pattern(std::string_view raw, bool match_case, NetworkFilter& f) {
    // "/ads/" holds no operator and becomes the substring "ads", whereas "/ads[0-9]/" is kept as a
    // regular expression.
    if (raw.size() > 2 && raw.front() == '/' && raw.back() == '/') {
        std::string_view body = raw.substr(1, raw.size() - 2);
        if (has_regex_metachar(body)) {
            f.mask |= bits::kRegex;
            // Stored as written even without match-case, because lower-casing would change its
            // meaning: "\D" and "\d" are opposites.
            f.pattern = std::string(body);
            return;
        }
        raw = body;  // a regex without operators is a plain substring
    } else if (raw.starts_with("||")) {
        // Has to be tested before the single "|", which "||" also starts with.
        f.mask |= bits::kHostAnchor;
        raw.remove_prefix(2);
    } else if (raw.starts_with("|")) {
        f.mask |= bits::kLeftAnchor;
        raw.remove_prefix(1);
    }
    // The exception is for "|||": once "||" is removed, the one '|' left stays as pattern text and
    // is not read as an end anchor.
    if (raw.ends_with("|") && !(raw.size() == 1 && (f.mask & bits::kHostAnchor))) {
        f.mask |= bits::kRightAnchor;
        raw.remove_suffix(1);
    }
    // A leading or trailing "*" makes its anchor meaningless.
    if (raw.starts_with("*")) f.mask &= ~(bits::kLeftAnchor | bits::kHostAnchor);
    // The anchors must be cleared before the stars are stripped, as the stars are the only sign
    // that they mean nothing. "|*ads*|" ends as "ads" with no anchor.
    if (raw.ends_with("*")) f.mask &= ~bits::kRightAnchor;
    while (raw.starts_with("*")) raw.remove_prefix(1);
    while (raw.ends_with("*")) raw.remove_suffix(1);

    f.pattern.clear();
    f.pattern.reserve(raw.size());
    for (char c : raw) {
        // A run of stars matches the same as one, so "a**b" is stored as "a*b".
        if (c == '*' && !f.pattern.empty() && f.pattern.back() == '*') continue;
        f.pattern.push_back(match_case ? c : ascii_lower(c));
    }
    // Stays right when the host is cut off below, since a host contains neither '*' nor '^'.
    if (f.pattern.find_first_of("*^") == std::string::npos) f.mask |= bits::kPlain;
    if (!(f.mask & bits::kHostAnchor)) return;

    // "||host^..." and "||host/...": the host is found by the index.
    std::size_t i = 0;
    while (i < f.pattern.size() && is_domain_char(static_cast<unsigned char>(ascii_lower(f.pattern[i])))) ++i;
    // The host must be ended by '^' or '/'. "||example.co" could go on to "example.com", so it
    // keeps its host anchor and is matched as a pattern.
    if (i == 0 || i == f.pattern.size() || (f.pattern[i] != '^' && f.pattern[i] != '/')) return;
    // Lower-cased again because with match-case the pattern still has its capitals.
    std::string host = to_lower(std::string_view(f.pattern).substr(0, i));
    if (host.front() == '.' || host.back() == '.' || host.find("..") != std::string::npos) return;
    f.host = std::move(host);
    // The delimiter stays in the pattern: "||ads.example.com^" gives i = 15, the host
    // "ads.example.com" and the pattern "^". kHostRest then replaces the host anchor to mark a
    // pattern that is the rest after a host.
    f.pattern.erase(0, i);
    f.mask = (f.mask & ~bits::kHostAnchor) | bits::kHostRest;
}

ParseStatus parse_network(std::string_view line, NetworkFilter& f) {
    // Starts from an empty filter, so an object reused for many lines carries nothing over from
    // the last one.
    f = NetworkFilter{};
    bool exception = line.starts_with("@@");
    std::string_view body = exception ? line.substr(2) : line;
    std::size_t dollar = options_start(body);
    std::string_view raw = dollar == std::string_view::npos ? body : body.substr(0, dollar);
    Options o;
    if (dollar != std::string_view::npos) {
        ParseStatus s = parse_options(body.substr(dollar + 1), exception, o, f.domains);
        if (s != ParseStatus::network) return s;
    }
    if (o.rewrite == Rewrite::other || (exception && o.rewrite != Rewrite::none)) return ParseStatus::ignored;
    if (exception) f.mask |= bits::kException;
    f.mask |= o.flags;
    read_pattern(raw, (o.flags & bits::kMatchCase) != 0, f);
    // An empty pattern matches every address: only with options that narrow it.
    bool anchored = (f.mask & (bits::kRightAnchor | bits::kLeftAnchor | bits::kHostAnchor)) != 0;
    // "*" alone is refused, and so is "||" even with options, while "$script,domain=a.com" is kept
    // with an empty pattern.
    if (f.pattern.empty() && f.host.empty() && (anchored || dollar == std::string_view::npos))
        return ParseStatus::unsupported;

    bool typed = (o.include_types | o.exclude_types) != 0;
    // True for "||ads.com^", also with a party or domain option, but not for "||ads.com^$script"
    // or "||ads.com/x".
    f.plain_host = !f.host.empty() && f.pattern == "^" && !(f.mask & bits::kRightAnchor) && !typed;
    // Without included types a rule covers all but documents, so "~image" alone means everything
    // except documents and images.
    std::uint32_t types = o.include_types != 0 ? o.include_types : (bits::kTypeMask & ~bits::kDocumentType);
    // A rule for a whole host also stops a page of that host from loading.
    if (f.plain_host) types |= bits::kDocumentType;
    // Done after the defaults are filled in, so an exclusion wins: "script,~script" leaves no
    // type.
    types &= ~o.exclude_types;
    if (exception && (o.include_types & bits::kDocumentType)) f.mask |= bits::kDocumentException;
    f.mask |= types & bits::kTypeMask;
    std::uint32_t parties = bits::kFirstParty | bits::kThirdParty;
    if (o.first_party_only) parties &= ~bits::kThirdParty;
    if (o.third_party_only) parties &= ~bits::kFirstParty;
    f.mask |= parties;

    bool hide_exception = (f.mask & (bits::kGenericHide | bits::kElemHide)) != 0;
    // A rule left with no type or no party can match no request. Hide exceptions are kept
    // regardless, since their effect is on element hiding.
    if (!hide_exception && ((f.mask & bits::kTypeMask) == 0 || parties == 0)) return ParseStatus::ignored;
    return ParseStatus::network;
}

constexpr std::array<std::string_view, 6> kIgnoredMarkers{"#$#", "#@$#", "#%#", "#@%#", "#$?#", "#@$?#"};

struct Marker {
    // A length of 0 means that no marker was found. `kind` cannot tell this, as it is also empty
    // for the ignored markers.
    std::size_t at = std::string_view::npos;
    std::size_t length = 0;
    std::optional<CosmeticFilter::Kind> kind;  // none: an injection marker we ignore
};

// Looser than parse_domain_list, because it only decides whether a marker is one. Bytes from 0x80
// up pass, so a line with a non-ASCII domain is taken as cosmetic and then reported unsupported,
// not read as an address pattern. Empty text passes too, for rules without domains.
bool is_domain_list_text(std::string_view s) {
    for (unsigned char c : s)
        if (!(is_domain_char(ascii_lower(static_cast<char>(c))) || c == ',' || c == '~' || c == '*' || c == ' ' ||
              c == '[' || c == ']' || c == ':' || c >= 0x80))
            return false;
    return true;
}

// The first cosmetic marker whose prefix can be a domain list.
Marker find_marker(std::string_view line) {
    for (std::size_t at = line.find('#'); at != std::string_view::npos; at = line.find('#', at + 1)) {
        std::string_view rest = line.substr(at);
        Marker m;
        m.at = at;
        if (rest.starts_with("##"))
            m = {at, 2, CosmeticFilter::hide};
        else if (rest.starts_with("#@#"))
            m = {at, 3, CosmeticFilter::exception};
        else if (rest.starts_with("#?#"))
            m = {at, 3, CosmeticFilter::procedural};
        else if (rest.starts_with("#@?#"))
            m = {at, 4, CosmeticFilter::procedural_exception};
        else {
            // No ignored marker is the start of another, so at most one matches and their order
            // does not matter.
            for (auto marker : kIgnoredMarkers)
                if (rest.starts_with(marker)) m = {at, marker.size(), std::nullopt};
            if (m.length == 0) continue;
        }
        if (is_domain_list_text(line.substr(0, at))) return m;
        // Searching on would be useless: the prefix of a later marker contains this one and so the
        // same unfitting character. "||a.com/x##y" stops here at its '|' and is left to the
        // network parser.
        return {};
    }
    return {};
}

// "$$" and "$@$": HTML filtering, with a domain list before it.
bool is_html_filter(std::string_view line) {
    std::size_t at = line.find('$');
    // A line that starts with '$' has no domain list and goes on as a network rule with an empty
    // pattern.
    if (at == std::string_view::npos || at == 0) return false;
    std::string_view rest = line.substr(at);
    return (rest.starts_with("$$") || rest.starts_with("$@$")) && is_domain_list_text(line.substr(0, at));
}

// Selectors that could break out of the style rule they are put in.
bool is_unsafe_selector(std::string_view s) {
    // The characters are searched for everywhere, also inside quotes, so an attribute selector
    // such as [style="a;b"] is refused as a whole.
    return s.find_first_of("{};@\n\r") != std::string_view::npos || s.find("/*") != std::string_view::npos ||
           s.find("*/") != std::string_view::npos;
}

ParseStatus parse_cosmetic(std::string_view line, const Marker& m, CosmeticFilter& f) {
    f = CosmeticFilter{};
    if (!m.kind) return ParseStatus::ignored;
    std::string_view selector = line.substr(m.at + m.length);
    while (!selector.empty() && selector.front() == ' ') selector.remove_prefix(1);
    // Tested before the character check, so that a "+js(" line containing braces counts as
    // ignored, not as unsupported.
    if (selector.starts_with("+js(") || selector.starts_with("^")) return ParseStatus::ignored;
    if (selector.empty() || is_unsafe_selector(selector)) return ParseStatus::unsupported;
    std::string_view domains = line.substr(0, m.at);
    // No domains means the rule holds everywhere. parse_domain_list returns false for an empty
    // list, so that case must be skipped here.
    if (!domains.empty() && !parse_domain_list(domains, ',', f.domains)) return ParseStatus::unsupported;
    f.kind = *m.kind;
    // The selector and not the marker settles the kind: "a.com##div:has-text(Ad)" becomes
    // procedural, and "a.com#?#.ad" becomes a plain hide rule. Exceptions change in the same way.
    bool procedural = has_procedural_operator(selector);
    if (f.kind == CosmeticFilter::hide && procedural) f.kind = CosmeticFilter::procedural;
    if (f.kind == CosmeticFilter::exception && procedural) f.kind = CosmeticFilter::procedural_exception;
    if (f.kind == CosmeticFilter::procedural && !procedural) f.kind = CosmeticFilter::hide;
    if (f.kind == CosmeticFilter::procedural_exception && !procedural) f.kind = CosmeticFilter::exception;
    // Procedural rules run script on every page they apply to: only for named sites.
    bool is_procedural = f.kind == CosmeticFilter::procedural || f.kind == CosmeticFilter::procedural_exception;
    // Excluded domains alone are not enough: "~a.com##div:has-text(Ad)" still applies to every
    // other site and is ignored.
    if (is_procedural && f.domains.include.empty()) return ParseStatus::ignored;
    f.selector = std::string(selector);
    return ParseStatus::cosmetic;
}

// The leading ':' is part of each search text, so ":contains(" is not found within
// ":-abp-contains(" and both need an entry.
constexpr std::array<std::string_view, 26> kProceduralOperators{
    ":has-text(",     ":-abp-contains(", ":-abp-has(",     ":-abp-properties(",    ":contains(",
    ":xpath(",        ":upward(",        ":matches-css(",  ":matches-css-before(", ":matches-css-after(",
    ":matches-attr(", ":matches-path(",  ":matches-prop(", ":min-text-length(",    ":watch-attr(",
    ":remove(",       ":style(",         ":others(",       ":nth-ancestor(",       ":if(",
    ":if-not(",       ":remove-attr(",   ":remove-class(", ":matches-media(",      ":spath(",
    ":shadow(",
};

// Names that hosts files give to the machine itself. parse_hosts_line skips them, and compares in
// lower case.
constexpr std::array<std::string_view, 7> kLocalHosts{
    "localhost", "localhost.localdomain", "local", "broadcasthost", "ip6-localhost", "ip6-loopback", "0.0.0.0",
};

}  // namespace

std::string to_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

bool has_procedural_operator(std::string_view selector) {
    // Every operator starts with ':', so a selector without one is spared the 26 searches.
    if (selector.find(":") == std::string_view::npos) return false;
    for (auto op : kProceduralOperators)
        if (selector.find(op) != std::string_view::npos) return true;
    return false;
}

// Narrower than a domain list entry: no ".*" ending and no bracketed IPv6 address. Capitals fail,
// so the caller lower-cases first.
bool is_plain_host_name(std::string_view host) {
    if (host.empty() || host.front() == '.' || host.back() == '.') return false;
    for (unsigned char c : host)
        if (!is_domain_char(c)) return false;
    return host.find("..") == std::string_view::npos;
}

// Expects a line without leading blanks, since comments are known by their first character. Only
// the filter that the status points to is written; the other one keeps what an earlier call left
// in it.
void parse_standard_line(std::string_view line, ParsedLine& out) {
    if (line.empty() || line.front() == '!' || line.starts_with("[Adblock") || line.starts_with("[uBlock")) {
        out.status = ParseStatus::comment;
        return;
    }
    Marker m = find_marker(line);
    if (m.length != 0) {
        out.status = parse_cosmetic(line, m, out.cosmetic);
        return;
    }
    // Must come after the marker search, or "##.ad" would be dropped as a comment.
    if (line.front() == '#') {  // "# comment" as hosts files and some lists write it
        out.status = ParseStatus::comment;
        return;
    }
    if (is_html_filter(line)) {
        out.status = ParseStatus::ignored;
        return;
    }
    out.status = parse_network(line, out.network);
}

ParseStatus parse_hosts_line(std::string_view line, std::vector<std::string>& hosts) {
    hosts.clear();
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> words;
    while (!line.empty()) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        std::size_t end = line.find_first_of(" \t");
        words.push_back(line.substr(0, end));
        // The test for npos is needed because substr throws when its start lies beyond the end.
        line = end == std::string_view::npos ? std::string_view{} : line.substr(end);
    }
    if (words.empty()) return ParseStatus::comment;
    std::size_t first = 0;
    if (words[0] == "0.0.0.0" || words[0] == "127.0.0.1" || words[0] == "::" || words[0] == "::1")
        first = 1;
    else if (words.size() != 1)
        return ParseStatus::unsupported;
    for (std::size_t i = first; i < words.size(); ++i) {
        std::string host = to_lower(words[i]);
        bool local = false;
        for (auto l : kLocalHosts) local = local || host == l;
        if (local) continue;
        // Names before the bad one are already in `hosts`, so the list may be used only when the
        // status is network.
        if (!is_plain_host_name(host)) return ParseStatus::unsupported;
        hosts.push_back(std::move(host));
    }
    return hosts.empty() ? ParseStatus::ignored : ParseStatus::network;
}

}  // namespace pellix::adblock::detail
