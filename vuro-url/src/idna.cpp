/*
 * Converts domains to their ASCII and Unicode forms with ICU's UTS 46 functions. The way to ASCII
 * first lower-cases byte by byte through a table, and turns to ICU in strict mode or when a
 * non-ASCII domain stops that pass. Both directions meet in run_uts46, which applies the
 * supplement table to the input and lets ICU write straight behind the text already in the
 * caller's string. What ICU reports as errors is judged by the callers: to ASCII fails on the bits
 * that count in its mode, to Unicode ignores them.
 */
#include "vuro/url/idna.hpp"

#include <unicode/uidna.h>

#include <algorithm>
#include <iterator>

#include "chars.hpp"
#include "idna_internal.hpp"
#include "vuro/base/ascii.hpp"

namespace vuro::url {
namespace {

// The first call opens both instances, whichever is asked for, and later calls reuse them. C++
// runs the initializer of a local static once even when threads race. An instance that fails to
// open is null, which run_uts46 tests for.
const UIDNA* uts46(bool be_strict) {
    // UTS46 instances are immutable and safe to share between threads.
    static const UIDNA* lenient = [] {
        UErrorCode status = U_ZERO_ERROR;
        return uidna_openUTS46(
            UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
            &status);
    }();
    static const UIDNA* strict = [] {
        UErrorCode status = U_ZERO_ERROR;
        return uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                   UIDNA_NONTRANSITIONAL_TO_UNICODE | UIDNA_USE_STD3_RULES,
                               &status);
    }();
    return be_strict ? strict : lenient;
}

// CheckHyphens and VerifyDnsLength are off unless strict; ICU always checks
// them, so their error bits are ignored here.
constexpr std::uint32_t kLenientIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                          UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                          UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// ICU 72 carries the UTS 46 table of Unicode 15.0. Unicode 15.1 dropped the
// table's stability exceptions: these letters now map like any other by
// NFKC_Casefold, U+1E9E maps to U+00DF, and the default-ignorable code points
// below (all but the bidi controls and tag characters that 15.0 disallowed)
// are ignored. The pairs are applied before ICU runs; 0 means "ignored".
struct Supplement {
    char32_t from;
    char32_t to;
};
// Rows must stay in ascending order of `from`, because find_supplement searches by halves and
// could miss a row that is out of place.
constexpr Supplement kSupplement[] = {
    {0x04C0, 0x04CF},  {0x10A0, 0x2D00},  {0x10A1, 0x2D01},   {0x10A2, 0x2D02},  {0x10A3, 0x2D03},  {0x10A4, 0x2D04},
    {0x10A5, 0x2D05},  {0x10A6, 0x2D06},  {0x10A7, 0x2D07},   {0x10A8, 0x2D08},  {0x10A9, 0x2D09},  {0x10AA, 0x2D0A},
    {0x10AB, 0x2D0B},  {0x10AC, 0x2D0C},  {0x10AD, 0x2D0D},   {0x10AE, 0x2D0E},  {0x10AF, 0x2D0F},  {0x10B0, 0x2D10},
    {0x10B1, 0x2D11},  {0x10B2, 0x2D12},  {0x10B3, 0x2D13},   {0x10B4, 0x2D14},  {0x10B5, 0x2D15},  {0x10B6, 0x2D16},
    {0x10B7, 0x2D17},  {0x10B8, 0x2D18},  {0x10B9, 0x2D19},   {0x10BA, 0x2D1A},  {0x10BB, 0x2D1B},  {0x10BC, 0x2D1C},
    {0x10BD, 0x2D1D},  {0x10BE, 0x2D1E},  {0x10BF, 0x2D1F},   {0x10C0, 0x2D20},  {0x10C1, 0x2D21},  {0x10C2, 0x2D22},
    {0x10C3, 0x2D23},  {0x10C4, 0x2D24},  {0x10C5, 0x2D25},   {0x115F, 0},       {0x1160, 0},       {0x17B4, 0},
    {0x17B5, 0},       {0x180E, 0},       {0x1E9E, 0x00DF},   {0x2061, 0},       {0x2062, 0},       {0x2063, 0},
    {0x206A, 0},       {0x206B, 0},       {0x206C, 0},        {0x206D, 0},       {0x206E, 0},       {0x206F, 0},
    {0x2132, 0x214E},  {0x2183, 0x2184},  {0x3164, 0},        {0xFFA0, 0},       {0x1D173, 0},      {0x1D174, 0},
    {0x1D175, 0},      {0x1D176, 0},      {0x1D177, 0},       {0x1D178, 0},      {0x1D179, 0},      {0x1D17A, 0},
    {0x2F868, 0x36FC}, {0x2F874, 0x5F53}, {0x2F91F, 0x243AB}, {0x2F95F, 0x7AEE}, {0x2F9BF, 0x45D7},
};

const Supplement* find_supplement(char32_t c) {
    const auto* end = std::end(kSupplement);
    const auto* it =
        std::lower_bound(std::begin(kSupplement), end, c, [](const Supplement& s, char32_t v) { return s.from < v; });
    // The search yields the first row not below `c`, which may be the end or a row for a larger
    // code point, so both are ruled out.
    return it != end && it->from == c ? it : nullptr;
}

// Six bits go into each continuation byte and the rest into the lead byte: U+2D00 becomes E2 B4
// 80.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// `domain` (valid UTF-8) with the supplement applied; empty when nothing changes.
std::string apply_supplement(std::string_view domain) {
    std::string out;
    bool changed = false;
    for (std::size_t i = 0; i < domain.size();) {
        const auto b = static_cast<unsigned char>(domain[i]);
        // The lead byte alone gives the length, and the continuation bytes are read without a
        // bounds check, so the input must be valid UTF-8. Callers check or repair it before they
        // get here.
        const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(domain[i + k]) & 0x3F);
        // The table starts at U+04C0, so ASCII bytes need no search.
        const Supplement* s = len > 1 ? find_supplement(c) : nullptr;
        if (s != nullptr) {
            // `out` stays unused until the first match, which copies everything before it; from
            // then on unmatched characters are copied too.
            if (!changed) out.assign(domain.data(), i);
            changed = true;
            if (s->to != 0) append_utf8(out, s->to);
        } else if (changed) {
            out.append(domain.data() + i, len);
        }
        i += len;
    }
    return changed ? out : std::string();
}

enum class Direction { to_ascii, to_unicode };

// Runs ICU into `out`; the error bits, or no value when ICU itself failed.
std::optional<std::uint32_t> run_uts46(std::string_view domain, bool be_strict, Direction direction, std::string& out) {
    const UIDNA* idna = uts46(be_strict);
    if (idna == nullptr) return std::nullopt;
    const std::string supplemented = apply_supplement(domain);
    // The view now points into `supplemented`, which therefore has to live until ICU is done.
    if (!supplemented.empty()) domain = supplemented;
    const std::size_t mark = out.size();
    std::size_t capacity = domain.size() * 4 + 64;
    // The first capacity is a guess. On overflow ICU returns the length it needs, so the second
    // attempt has exactly enough room.
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.resize(mark + capacity);
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        UErrorCode status = U_ZERO_ERROR;
        const auto call = direction == Direction::to_ascii ? uidna_nameToASCII_UTF8 : uidna_nameToUnicodeUTF8;
        const int32_t length = call(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data() + mark,
                                    static_cast<int32_t>(capacity), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            capacity = static_cast<std::size_t>(length);
            continue;
        }
        if (U_FAILURE(status)) break;
        out.resize(mark + static_cast<std::size_t>(length));
        // `status` tells whether the call worked, `info.errors` what is wrong with the domain, so
        // a bad domain still arrives here with its output kept.
        return info.errors;
    }
    out.resize(mark);
    return std::nullopt;
}

}  // namespace

namespace detail {

bool append_domain_to_ascii(std::string_view domain, bool be_strict, std::string& out) {
    const std::size_t mark = out.size();
    if (!be_strict) {
        // UTS 46 maps ASCII only by lower-casing when STD3 rules are off,
        // and the Standard leaves ASCII "xn--" labels unchecked.
        out.append(domain);
        // The copy is lower-cased in place; a table value of 0 marks a byte this short way can't
        // take.
        char* d = out.data() + mark;
        std::size_t i = 0;
        for (; i < domain.size(); ++i) {
            const std::uint8_t lower = kDomainByte[static_cast<unsigned char>(d[i])];
            if (lower == 0) break;
            d[i] = static_cast<char>(lower);
        }
        // An empty domain ends the loop at once and counts as a failure.
        if (i == domain.size()) return !domain.empty();
        out.resize(mark);
        // An ASCII domain stopped by a forbidden code point fails; others need ICU.
        if (is_ascii(domain)) return false;
    }
    {
        // ICU and the decoding in apply_supplement both depend on this check.
        if (!is_valid_utf8(domain)) return false;
        const auto errors = run_uts46(domain, be_strict, Direction::to_ascii, out);
        if (!errors) return false;
        const std::uint32_t fatal = be_strict ? *errors : (*errors & ~kLenientIgnored);
        if (fatal != 0) {
            out.resize(mark);
            return false;
        }
    }
    // A mapping can drop every character, and an empty host is no domain.
    if (out.size() == mark) return false;
    if (!be_strict) {
        // With STD3 rules off, mapping can bring forbidden ASCII into the result, such as the
        // fullwidth percent sign U+FF05 turning into "%", so the output is checked and not the
        // input.
        for (std::size_t i = mark; i < out.size(); ++i) {
            if (is_forbidden_domain_code_point(static_cast<unsigned char>(out[i]))) {
                out.resize(mark);
                return false;
            }
        }
    }
    return true;
}

}  // namespace detail

std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
    std::string out;
    if (!detail::append_domain_to_ascii(domain, be_strict, out)) return std::nullopt;
    return out;
}

// Error bits are ignored here: a faulty domain still gives ICU's best result, and the input comes
// back unchanged only when ICU itself fails. `repaired` stays empty for valid input, in which case
// `domain` is used directly.
std::string domain_to_unicode(std::string_view domain) {
    std::string out;
    const std::string repaired = detail::is_valid_utf8(domain) ? std::string() : detail::repair_utf8(domain);
    if (!run_uts46(repaired.empty() ? domain : std::string_view(repaired), false, Direction::to_unicode, out)) {
        return std::string(domain);
    }
    return out;
}

}  // namespace vuro::url
