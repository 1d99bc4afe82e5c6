/*
 * Reads filter-list text through two walkers, for_each_line and for_each_token, which stop as soon
 * as their visitor answers false. adblock_validate_list settles the syntax first, then refuses
 * HTML and binary data, and only then counts rules. Since the syntax test runs before the UTF-8
 * check, scalar_at has to cope with malformed bytes. The two header readers do no validation and
 * stop at their line limits. No state is kept between calls, and the views passed around point
 * into the caller's text.
 */
#include "pellix/adblock/lib/list_text.hpp"

#include <array>
#include <limits>
#include <span>
#include <utility>

#include <vuro/base/text.hpp>

#include "vuro/base/ascii.hpp"

namespace pellix {

namespace {

constexpr std::array<std::string_view, 4> kSinkAddresses = {"0.0.0.0", "127.0.0.1", "::", "::1"};
constexpr std::array<std::string_view, 7> kCosmeticMarkers = {"##", "#@#", "#?#", "#@?#", "#$#", "#@$#", "#%#"};
// "##+js(", "#@#+js(" and "##^" contain a cosmetic marker, so such a line counts as cosmetic as
// well as unsupported; "$$" contains none and can fall on a network line.
constexpr std::array<std::string_view, 6> kUnsupportedMarkers = {"##+js(", "#@#+js(", "#%#", "#$#", "$$", "##^"};
constexpr std::array<std::string_view, 6> kUnsupportedOptions = {
    "redirect=", "redirect-rule=", "replace=", "removeparam", "urltransform", "hls="};

// Counts only lines that could be entries; the two limits below count each line, blank ones and
// remarks included.
constexpr std::size_t kHostsLinesExamined = 20;
constexpr std::size_t kExpiresLinesExamined = 64;
constexpr std::size_t kTitleLinesExamined = 40;
constexpr std::size_t kTitleScalars = 80;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One scalar value of `text` at `at` and its length in bytes; a byte that
// starts no well-formed sequence reads as U+FFFD of length one.
std::pair<char32_t, std::size_t> scalar_at(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return {0xFFFD, 1};
    // The shifted mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2,
    // 3 and 4. For the bytes C3 A9 that leaves 3, and 3 << 6 | 0x29 gives U+00E9.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {0xFFFD, 1};
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    return {c, length};
}

bool is_space(char32_t c) {
    if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
    return vuro::is_white_space(c);
}

// Calls `visit` with each token of `line` until it answers false.
template <class Visit>
void for_each_token(std::string_view line, Visit&& visit) {
    std::size_t start = std::string_view::npos;
    for (std::size_t at = 0; at < line.size();) {
        const auto [c, length] = scalar_at(line, at);
        if (is_space(c)) {
            if (start != std::string_view::npos && !visit(line.substr(start, at - start))) return;
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = at;
        }
        at += length;
    }
    // The last token has no white space after it to trigger the visit in the loop.
    if (start != std::string_view::npos) visit(line.substr(start));
}

// The first tokens of `line`, at most `N`, and how many there are (counting
// stops at N + 1).
template <std::size_t N>
std::size_t first_tokens(std::string_view line, std::array<std::string_view, N>& tokens) {
    std::size_t count = 0;
    for_each_token(line, [&](std::string_view token) {
        if (count < N) tokens[count] = token;
        // The token after the last slot is counted but not stored, which lets callers tell exactly
        // N from more: with N = 2, "a b c d" gives 3 and the walk ends there.
        return ++count <= N;
    });
    return count;
}

// Calls `visit` with each line, trimmed, until it answers false. A carriage
// return before a line feed and an empty text after the last line feed are
// no part of any line.
template <class Visit>
void for_each_line(std::string_view text, Visit&& visit) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (!visit(vuro::trim_white_space(line))) return;
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

std::string_view before_hash(std::string_view line) { return line.substr(0, line.find('#')); }

bool contains_any(std::string_view line, std::span<const std::string_view> needles) {
    for (std::string_view needle : needles) {
        if (line.find(needle) != std::string_view::npos) return true;
    }
    return false;
}

bool is_sink_address(std::string_view token) {
    for (std::string_view sink : kSinkAddresses) {
        if (token == sink) return true;
    }
    return false;
}

// A sink address followed by exactly one host, remarks after "#" aside.
bool is_hosts_entry(std::string_view line) {
    std::array<std::string_view, 2> tokens;
    return first_tokens(before_hash(line), tokens) == 2 && is_sink_address(tokens[0]);
}

bool has_unsupported_option(std::string_view line) {
    // The options are what follows the last "$"; the caller has checked that there is one. For
    // "||ads.example^$script,removeparam=id" the loop tries "script", then "removeparam=id", which
    // matches by its prefix.
    std::string_view options = line.substr(line.rfind('$') + 1);
    for (;;) {
        const std::size_t comma = options.find(',');
        std::string_view option = options.substr(0, comma);
        while (option.starts_with('~')) option.remove_prefix(1);
        for (std::string_view prefix : kUnsupportedOptions) {
            if (option.starts_with(prefix)) return true;
        }
        if (comma == std::string_view::npos) return false;
        options.remove_prefix(comma + 1);
    }
}

// Byte order marks go first because trimming does not remove them, and one in front would hide the
// "<".
bool looks_like_html(std::string_view text) {
    while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    return vuro::trim_white_space_start(text).starts_with('<');
}

// One token is a bare host, two are an address and a host; a line with more is not counted at all.
// The address itself is not checked here.
void count_hosts_line(std::string_view line, RuleCounts& counts) {
    if (line.starts_with('#')) return;
    std::array<std::string_view, 2> tokens;
    const std::size_t count = first_tokens(before_hash(line), tokens);
    if (count == 1 || count == 2) ++counts.network;
}

void count_filter_line(std::string_view line, RuleCounts& counts) {
    // A lone "#" or "# " opens a remark, while "##.banner" is a rule, so lines starting with "#"
    // cannot all be skipped.
    if (line == "#" || line.starts_with("# ")) return;
    const bool cosmetic = adblock_has_cosmetic_marker(line);
    // A rule counts once, as cosmetic or network; unsupported is a further mark on the same line,
    // added at most once, and not a third group.
    ++(cosmetic ? counts.cosmetic : counts.network);
    if (contains_any(line, kUnsupportedMarkers)) {
        ++counts.unsupported;
    } else if (!cosmetic && line.find('$') != std::string_view::npos && has_unsupported_option(line)) {
        ++counts.unsupported;
    }
}

std::optional<std::uint64_t> parse_unsigned(std::string_view digits) {
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so the value cannot wrap: after 1844674407370955161 a 5 still
        // fits, giving the largest 64-bit number, and a 6 is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// "4 days (update frequency)", "12 hours", "5": a count and a unit, days
// when none is given.
std::optional<std::uint64_t> parse_expiry_value(std::string_view value) {
    std::array<std::string_view, 2> tokens;
    const std::size_t count = first_tokens(value, tokens);
    if (count == 0) return std::nullopt;
    const auto number = parse_unsigned(tokens[0]);
    if (!number) return std::nullopt;
    // Only the first letter of the unit is read: "12 hours" gives 12 * 3600 = 43200 and "5" gives
    // 5 * 86400 = 432000. Another unit, such as "weeks", leaves scale at 0 and yields none.
    const char unit = count >= 2 ? tokens[1].front() : 'd';
    std::uint64_t scale = 0;
    if (unit == 'd' || unit == 'D') scale = 86'400;
    if (unit == 'h' || unit == 'H') scale = 3'600;
    if (scale == 0 || *number > std::numeric_limits<std::uint64_t>::max() / scale) return std::nullopt;
    return *number * scale;
}

std::string_view first_scalars(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < text.size(); ++n) at += scalar_at(text, at).second;
    return text.substr(0, at);
}

}  // namespace

bool adblock_has_cosmetic_marker(std::string_view line) {
    return line.find('#') != std::string_view::npos && contains_any(line, kCosmeticMarkers);
}

bool adblock_list_is_hosts(std::string_view text, bool declared_hosts) {
    if (declared_hosts) return true;
    std::size_t examined = 0;
    bool all_pass = true;
    for_each_line(text, [&](std::string_view line) {
        // Blank lines and remarks do not use up the 20 lines. "[" is not skipped, so a header such
        // as "[Adblock Plus 2.0]" fails the entry test and settles that the text is not hosts.
        if (line.empty() || line.starts_with('!') || line.starts_with('#')) return true;
        if (!is_hosts_entry(line)) {
            all_pass = false;
            return false;
        }
        return ++examined < kHostsLinesExamined;
    });
    // A text with no entry at all, such as an empty one, has shown nothing of hosts syntax and
    // answers false.
    return all_pass && examined > 0;
}

std::expected<RuleCounts, std::string> adblock_validate_list(std::string_view text, bool declared_hosts) {
    const bool hosts = adblock_list_is_hosts(text, declared_hosts);
    // Comes before the binary check, so a page that also holds malformed bytes is still reported
    // as HTML.
    if (looks_like_html(text)) return std::unexpected(std::string(kListIsHtml));
    // No filter list holds a NUL or is anything but UTF-8 text; a compressed
    // body or an image is either.
    if (text.find('\0') != std::string_view::npos || !vuro::utf8_is_valid(text))
        return std::unexpected(std::string(kListIsBinary));
    RuleCounts counts;
    for_each_line(text, [&](std::string_view line) {
        if (line.empty() || line.starts_with('!') || line.starts_with('[')) return true;
        if (hosts) {
            count_hosts_line(line, counts);
        } else {
            count_filter_line(line, counts);
        }
        return true;
    });
    // The unsupported count needs no test, since a rule counted there is also in one of the other
    // two.
    if (counts.network == 0 && counts.cosmetic == 0) return std::unexpected(std::string(kListHasNoRules));
    return counts;
}

std::optional<std::uint64_t> adblock_parse_expires(std::string_view text) {
    std::size_t seen = 0;
    std::optional<std::uint64_t> expires;
    for_each_line(text, [&](std::string_view line) {
        if (++seen > kExpiresLinesExamined) return false;
        if (line.empty() || line.starts_with('[') || line.starts_with('#')) return true;
        if (!line.starts_with('!')) return false;
        const std::string_view header = vuro::trim_white_space(line.substr(1));
        const std::size_t colon = header.find(':');
        if (colon == std::string_view::npos) return true;
        if (!vuro::ascii_iequals(vuro::trim_white_space(header.substr(0, colon)), "expires")) return true;
        // The first Expires header decides: if its value cannot be read the answer is none, and
        // later headers are not tried.
        expires = parse_expiry_value(header.substr(colon + 1));
        return false;
    });
    return expires;
}

std::optional<std::string> adblock_list_title(std::string_view text) {
    std::size_t seen = 0;
    std::optional<std::string> title;
    for_each_line(text, [&](std::string_view line) {
        if (++seen > kTitleLinesExamined) return false;
        // Rules are passed over here, whereas in adblock_parse_expires the first one can end the
        // search.
        if (!line.starts_with('!')) return true;
        const std::string_view header = vuro::trim_white_space_start(line.substr(1));
        if (!header.starts_with("Title:")) return true;
        const std::string_view value = vuro::trim_white_space(header.substr(6));
        // An empty title does not end the search, so a later header can still supply one.
        if (value.empty()) return true;
        title = std::string(first_scalars(value, kTitleScalars));
        return false;
    });
    return title;
}

std::filesystem::path adblock_list_path(const std::filesystem::path& dir, std::string_view id) {
    std::string name;
    name.reserve(id.size() + 4);
    // Goes by scalar, so a letter of several bytes becomes one "_". "a/../b" becomes "a____b.txt":
    // no dot or separator of the id survives, which keeps the name a single path component.
    // Catalog ids consist of kept characters and pass unchanged.
    for (std::size_t at = 0; at < id.size();) {
        const auto [c, length] = scalar_at(id, at);
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        name += kept ? static_cast<char>(c) : '_';
        at += length;
    }
    name += ".txt";
    return dir / name;
}

}  // namespace pellix
