/*
 * Turns a memory-size value into a 64-bit byte count. The reader refuses an unfinished value
 * first, passes an unsigned integer through, and hands a string to the parser. The parser splits
 * the text into number and unit, looks the unit up, and works on the digits as one scaled integer.
 * Its refusals all come back as an empty optional, which the reader turns into a single error
 * carrying the value's position.
 */
#include "vuro/script_protocol/memory_size.hpp"

#include <array>
#include <limits>
#include <string>
#include <utility>

#include "vuro/base/ascii.hpp"
#include "vuro/base/text.hpp"

namespace vuro {

namespace {

using u128 = unsigned __int128;

constexpr std::array<std::pair<std::string_view, std::uint64_t>, 14> kUnits{{
    {"", 1},
    {"b", 1},
    {"k", 1000},
    {"kb", 1000},
    {"m", 1000000},
    {"mb", 1000000},
    {"g", 1000000000},
    {"gb", 1000000000},
    {"t", 1000000000000},
    {"tb", 1000000000000},
    {"kib", 1024},
    {"mib", 1048576},
    {"gib", 1073741824},
    {"tib", 1099511627776},
}};

// 10^k must fit in 128 bits.
constexpr std::size_t kMaxFractionDigits = 38;

std::optional<std::uint64_t> unit_multiplier(std::string_view unit) {
    const std::string lower = ascii_lower(unit);
    for (const auto& [name, multiplier] : kUnits) {
        if (name == lower) return multiplier;
    }
    return std::nullopt;
}

// value = value * 10 + digit, refusing overflow.
bool push_digit(u128& value, char digit) {
    constexpr u128 max = ~u128{0};
    const auto d = static_cast<u128>(digit - '0');
    // Tested before multiplying, because unsigned arithmetic would wrap silently and leave a wrong
    // but plausible value.
    if (value > (max - d) / 10) return false;
    value = value * 10 + d;
    return true;
}

bool multiply(u128& value, u128 factor) {
    if (factor != 0 && value > ~u128{0} / factor) return false;
    value *= factor;
    return true;
}

constexpr const char* kBadSize =
    "memory size must be a non-negative whole byte count within u64, e.g. 500MB, 1G, or 512MiB";
constexpr const char* kNoVariant = "data did not match any variant of untagged enum Input";

}  // namespace

std::optional<std::uint64_t> parse_memory_size(std::string_view text) {
    text = trim_white_space(text);
    std::size_t split = 0;
    while (split < text.size() && (is_ascii_digit(text[split]) || text[split] == '.')) ++split;
    const std::string_view number = text.substr(0, split);
    auto multiplier = unit_multiplier(trim_white_space(text.substr(split)));
    if (!multiplier) return std::nullopt;

    const std::size_t point = number.find('.');
    // Without a point, find gives npos and substr takes the whole number.
    const std::string_view whole = number.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
    // Refuses ".5" and also "-5", whose sign already ends the number part.
    if (whole.empty()) return std::nullopt;
    if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
    if (fraction.find('.') != std::string_view::npos || fraction.size() > kMaxFractionDigits) return std::nullopt;

    u128 scaled = 0;
    for (char c : whole) {
        if (!push_digit(scaled, c)) return std::nullopt;
    }
    u128 scale = 1;
    for (char c : fraction) {
        if (!push_digit(scaled, c)) return std::nullopt;
        scale *= 10;
    }
    if (!multiply(scaled, *multiplier)) return std::nullopt;
    // The remainder decides whether the result is whole bytes. "1.5kb" gives 15 * 1000 = 15000
    // over scale 10, so 1500; "1.5b" gives 15 over 10, remainder 5, and is refused.
    if (scaled % scale != 0) return std::nullopt;
    const u128 bytes = scaled / scale;
    if (bytes > std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
    return static_cast<std::uint64_t>(bytes);
}

JsonResult<std::uint64_t> read_memory_size(const JsonValue& value) {
    if (!value.finished()) return std::unexpected(json_cut_short());
    if (value.kind() == JsonKind::unsigned_int) return value.as_unsigned();
    if (!value.is_string()) return std::unexpected(json_custom(kNoVariant, json_value_position(value)));
    auto bytes = parse_memory_size(value.as_string());
    if (!bytes) return std::unexpected(json_custom(kBadSize, json_value_position(value)));
    return *bytes;
}

}  // namespace vuro
