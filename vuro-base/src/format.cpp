/*
 * Turns text, floats and formatted parts into strings for debug output and JSON. A finite float is
 * first reduced to its digits and a decimal point position, then laid out in plain or exponent
 * form; the public float functions differ in how they choose. The struct, tuple and list helpers
 * copy their parts unescaped, so raw text must go through debug_string beforehand.
 */
#include "vuro/base/format.hpp"

#include <unicode/utf8.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <fmt/format.h>

namespace vuro {

namespace {

void append_debug_escaped(std::string& out, UChar32 c) {
    switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\t': out += "\\t"; return;
        case '\r': out += "\\r"; return;
        case '\n': out += "\\n"; return;
        case 0: out += "\\0"; return;
        default: break;
    }
    bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f);
    if (control) {
        fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        return;
    }
    char buf[4];
    std::int32_t len = 0;
    U8_APPEND_UNSAFE(buf, len, c);
    out.append(buf, static_cast<std::size_t>(len));
}

// Shortest round-trip digits of a finite value: `digits` without sign or
// leading zeros ("0" for zero), and `point`, the number of digits before the
// decimal point (value = 0.digits x 10^point).
struct ShortestDecimal {
    bool negative = false;
    std::string digits;
    int point = 0;
};

// The value must be finite, since the split needs an exponent. For 1234.5 the text 1.2345e+03
// gives digits 12345 and point 4; 0.05 gives digits 5 and point -1.
ShortestDecimal shortest_decimal(double value) {
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));
    ShortestDecimal d;
    if (!text.empty() && text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    std::size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') d.digits.push_back(c);
    int exponent = 0;
    std::string_view exp_text = text.substr(e + 1);
    // from_chars rejects a leading plus sign.
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
    d.point = exponent + 1;
    return d;
}

// Digits 5 with point -1 become 0.05, digits 15 with point 4 become 1500, and digits 12345 with
// point 4 become 1234.5.
std::string plain_form(const ShortestDecimal& d, bool always_fraction) {
    std::string out = d.negative ? "-" : "";
    const int len = static_cast<int>(d.digits.size());
    if (d.point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.point), '0');
        out += d.digits;
    } else if (d.point >= len) {
        out += d.digits;
        out.append(static_cast<std::size_t>(d.point - len), '0');
        if (always_fraction) out += ".0";
    } else {
        out.append(d.digits, 0, static_cast<std::size_t>(d.point));
        out += '.';
        out.append(d.digits, static_cast<std::size_t>(d.point));
    }
    return out;
}

std::string exponent_form(const ShortestDecimal& d) {
    std::string out = d.negative ? "-" : "";
    out += d.digits.front();
    if (d.digits.size() > 1) {
        out += '.';
        out.append(d.digits, 1);
    }
    out += 'e';
    // Digits 15 with point 21 stand for 1.5e20, one digit before the dot.
    out += std::to_string(d.point - 1);
    return out;
}

std::string non_finite(double value) {
    // NaN compares false with 0 and would otherwise come out as inf.
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-inf" : "inf";
}

}  // namespace

std::string debug_string(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        // Malformed UTF-8 comes back as U+FFFD, so the loop moves on past bad bytes.
        U8_NEXT_OR_FFFD(s, i, length, c);
        append_debug_escaped(out, c);
    }
    out += '"';
    return out;
}

std::string debug_option(const std::optional<std::string>& text) {
    return debug_option(text, [](const std::string& t) { return debug_string(t); });
}

std::string debug_struct(std::string_view name,
                         std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
    std::string out(name);
    if (fields.size() == 0) return out;
    out += " { ";
    bool first = true;
    for (const auto& [field, value] : fields) {
        if (!first) out += ", ";
        first = false;
        out += field;
        out += ": ";
        out += value;
    }
    out += " }";
    return out;
}

std::string debug_tuple(std::string_view name, std::initializer_list<std::string_view> items) {
    std::string out(name);
    // Only a nameless empty tuple keeps its parentheses, as ().
    if (items.size() == 0 && !name.empty()) return out;
    out += '(';
    bool first = true;
    for (std::string_view item : items) {
        if (!first) out += ", ";
        first = false;
        out += item;
    }
    // Keeps a nameless single item, (a,), apart from mere parentheses.
    if (name.empty() && items.size() == 1) out += ',';
    out += ')';
    return out;
}

std::string debug_list(std::span<const std::string> items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        out += items[i];
    }
    out += ']';
    return out;
}

std::string format_f64(double value) {
    if (!std::isfinite(value)) return non_finite(value);
    // Never switches to exponent form or adds a fraction: 1.0 gives 1, 1e20 gives 21 digits.
    return plain_form(shortest_decimal(value), false);
}

std::string format_f64_debug(double value) {
    if (!std::isfinite(value)) return non_finite(value);
    const double magnitude = std::fabs(value);
    ShortestDecimal d = shortest_decimal(value);
    // Zero is below 1e-4 but must print as 0.0; 0.0001 stays plain, 1e16 becomes exponent form.
    if (magnitude != 0.0 && (magnitude < 1e-4 || magnitude >= 1e16)) return exponent_form(d);
    return plain_form(d, true);
}

std::string format_f64_json(double value) {
    if (!std::isfinite(value)) return "null";
    ShortestDecimal d = shortest_decimal(value);
    const bool is_zero = value == 0.0;
    // Points -4 to 16 cover magnitudes from 1e-5 up to just under 1e16, so 0.00005 stays plain
    // here while format_f64_debug gives 5e-5.
    if (!is_zero && (d.point < -4 || d.point > 16)) return exponent_form(d);
    return plain_form(d, true);
}

}  // namespace vuro
