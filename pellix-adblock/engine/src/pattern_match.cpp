/*
 * Decides whether an address matches a filter pattern. A pattern flagged as plain is settled by
 * direct byte comparison; any other is cut at each "*", and the pieces are placed from left to
 * right, with `pos` marking where the next may begin. Each floating piece takes its leftmost fit,
 * which leaves the most text for those after it, so no earlier choice is ever revisited. Only the
 * final piece may let a "^" stand for the end of the text.
 */
#include "pattern_match.hpp"

#include <cstring>

#include "keys.hpp"

namespace pellix::adblock::detail {
namespace {

// Equal to what string_view::find returns on failure, so find_segment can hand that result on
// unchanged.
constexpr std::size_t kNoMatch = std::string_view::npos;

// Matches one "*"-free segment exactly at `pos`; returns the length of text
// it covers. A "^" at the end of the text covers nothing when `may_end` (the
// segment ends the pattern).
std::size_t match_segment_at(std::string_view seg, std::string_view text, std::size_t pos, bool may_end) {
    std::size_t t = pos;
    for (std::size_t k = 0; k < seg.size(); ++k) {
        char c = seg[k];
        if (t == text.size()) {
            if (c != '^' || !may_end) return kNoMatch;
            continue;  // "^" matches the end; only more "^" can follow
        }
        if (c == '^') {
            if (!is_separator(static_cast<unsigned char>(text[t]))) return kNoMatch;
        } else if (text[t] != c) {
            return kNoMatch;
        }
        ++t;
    }
    return t - pos;
}

std::size_t trailing_carets(std::string_view seg) {
    std::size_t n = 0;
    while (n < seg.size() && seg[seg.size() - 1 - n] == '^') ++n;
    return n;
}

// Leftmost position at or after `pos` where `seg` matches; sets `length`.
std::size_t find_segment(std::string_view seg, std::string_view text, std::size_t pos, bool may_end,
                         std::size_t& length) {
    // Fewest bytes a match can cover: "ads^" needs 4, but 3 when its "^" may fall on the end.
    // `seg` must not be empty, as its first byte is read below.
    std::size_t min_length = seg.size() - (may_end ? trailing_carets(seg) : 0);
    if (seg.find('^') == std::string_view::npos) {
        std::size_t at = text.find(seg, pos);
        length = seg.size();
        return at;
    }
    char first = seg[0];
    for (std::size_t q = pos; q + min_length <= text.size(); ++q) {
        if (first != '^') {
            const void* hit = std::memchr(text.data() + q, first, text.size() - q);
            if (!hit) return kNoMatch;
            q = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
            // The jump to `hit` moved `q` past the loop's own check, so the room left is tested
            // again.
            if (q + min_length > text.size()) return kNoMatch;
        }
        std::size_t n = match_segment_at(seg, text, q, may_end);
        if (n != kNoMatch) {
            length = n;
            return q;
        }
    }
    return kNoMatch;
}

// Checks no bounds: callers must ensure that pattern.size() bytes follow `at`.
bool equal_at(std::string_view text, std::size_t at, std::string_view pattern) {
    const char* t = text.data() + at;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (t[i] != pattern[i]) return false;
    return true;
}

// Short patterns: a first-byte scan and an inline compare beat a library call per candidate.
bool contains(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) return true;
    if (pattern.size() > text.size()) return false;
    const char* p = text.data();
    // Last start where the pattern still fits: offset 7 for 3 bytes in 10. The size check above
    // keeps the subtraction from wrapping.
    const char* last = text.data() + (text.size() - pattern.size());
    while (p <= last) {
        p = static_cast<const char*>(std::memchr(p, pattern[0], static_cast<std::size_t>(last - p) + 1));
        if (!p) return false;
        if (equal_at(text, static_cast<std::size_t>(p - text.data()), pattern)) return true;
        ++p;
    }
    return false;
}

bool match_plain(std::string_view pattern, std::string_view text, std::size_t start, bool anchored_start,
                 bool anchored_end) {
    if (start > text.size()) return false;
    std::string_view rest = text.substr(start);
    // Keeps equal_at inside `rest` and the subtraction for the end anchor from wrapping.
    if (pattern.size() > rest.size()) return false;
    if (anchored_start && anchored_end) return rest.size() == pattern.size() && equal_at(rest, 0, pattern);
    if (anchored_start) return equal_at(rest, 0, pattern);
    if (anchored_end) return equal_at(rest, rest.size() - pattern.size(), pattern);
    return contains(rest, pattern);
}

}  // namespace

bool match_pattern(std::string_view pattern, std::string_view text, std::size_t start, bool anchored_start,
                   bool anchored_end, bool plain) {
    if (plain) return match_plain(pattern, text, start, anchored_start, anchored_end);
    if (start > text.size()) return false;
    std::size_t pos = start;
    bool first = true;
    while (true) {
        std::size_t star = pattern.find('*');
        std::string_view seg = pattern.substr(0, star);
        bool last = star == std::string_view::npos;
        pattern = last ? std::string_view{} : pattern.substr(star + 1);
        // An empty piece comes from a leading, trailing or doubled "*", or from an empty pattern.
        // A trailing "*" absorbs what is left, so even an end anchor holds; only an empty pattern
        // anchored at both ends needs `pos` at the end of the text.
        if (seg.empty()) {
            if (last) return !(first && anchored_start && anchored_end) || pos == text.size();
            // A leading "*" uses up the start anchor: the next piece may then float.
            first = false;
            continue;
        }
        if (first && anchored_start) {
            std::size_t n = match_segment_at(seg, text, pos, last);
            if (n == kNoMatch) return false;
            if (last) return !anchored_end || pos + n == text.size();
            pos += n;
        } else if (last && anchored_end) {
            // The segment must end the text; a trailing "^" may cover nothing.
            std::size_t carets = trailing_carets(seg);
            // Tries each count of trailing "^" that fall on the end. For "ads^" on "x/ads",
            // covering 4 bytes fails at offset 1, then covering 3 matches at offset 2.
            for (std::size_t t = 0; t <= carets; ++t) {
                std::size_t covered = seg.size() - t;
                // Skips lengths longer than the text, or that would overlap what earlier pieces
                // took.
                if (covered > text.size() || text.size() - covered < pos) continue;
                std::size_t q = text.size() - covered;
                if (match_segment_at(seg, text, q, true) == covered) return true;
            }
            return false;
        } else {
            std::size_t n = 0;
            std::size_t q = find_segment(seg, text, pos, last, n);
            if (q == kNoMatch) return false;
            pos = q + n;
        }
        if (last) return true;
        first = false;
    }
}

}  // namespace pellix::adblock::detail
