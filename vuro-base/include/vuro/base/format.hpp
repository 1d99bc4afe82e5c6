// Text forms that messages, logs and stored values quote: the debug forms
// (quoted strings with escapes, Some(x)/None, structure, tuple and list forms)
// and the three ways a 64-bit float is written. Every float form uses the
// shortest decimal digits that read back as the same value.
//
//   value    format_f64          format_f64_debug   format_f64_json
//   1.0      1                   1.0                1.0
//   -0.0     -0                  -0.0               -0.0
//   1e16     10000000000000000   1e16               1e16
//   1.5e-5   0.000015            1.5e-5             0.000015
//   1.5e-7   0.00000015          1.5e-7             1.5e-7
//   NaN      NaN                 NaN                null
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace vuro {

// The text in double quotes: `"` and `\` get a backslash, tab, carriage
// return, line feed and NUL become \t, \r, \n and \0, other control
// characters (U+0000..U+001F, U+007F..U+009F) become \u{hex} with small hex
// digits and no leading zeros. Ill-formed UTF-8 is written as U+FFFD.
std::string debug_string(std::string_view text);

// None, or Some(...) around the debug form of the value.
std::string debug_option(const std::optional<std::string>& text);
template <class T, class F>
std::string debug_option(const std::optional<T>& value, F&& debug_of) {
    if (!value) return "None";
    return "Some(" + std::string(std::forward<F>(debug_of)(*value)) + ")";
}

// Name { field: value, other: value }, or the bare name without fields. The
// values are already in their debug form.
std::string debug_struct(std::string_view name,
                         std::initializer_list<std::pair<std::string_view, std::string_view>> fields);
// Name(a, b); without a name the tuple form (a, b), and (a,) for one item.
std::string debug_tuple(std::string_view name, std::initializer_list<std::string_view> items);
// [a, b]
std::string debug_list(std::span<const std::string> items);

// Display form: never an exponent, no fraction for whole numbers ("1", "-0",
// "0.5", 1e20 as "100000000000000000000"); "NaN", "inf", "-inf".
std::string format_f64(double value);

// Debug form: always a fraction ("1.0", "-0.0"); exponent form ("1e16",
// "1.5e-7": small e, no plus sign, no leading zeros) for magnitudes of at
// least 1e16 and non-zero magnitudes below 1e-4; "NaN", "inf", "-inf".
std::string format_f64_debug(double value);

// JSON number form: like the debug form, but the exponent form starts below
// 1e-5 (so 0.00001 stays plain); a value that is not finite is "null".
std::string format_f64_json(double value);

}  // namespace vuro
