// libFuzzer target for a line of the remembered window frames file, damaged
// or hand-edited. Checks that reading never crashes, that a frame read has
// finite numbers and a positive size, and that it written as its key's
// line reads back to the same key and frame, and writes again to the same
// bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vuro/core/frames.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto parsed = vuro::frames_parse_line(line);
    if (!parsed) return 0;
    const auto& [key, frame] = *parsed;
    for (const double value : {frame.x, frame.y, frame.width, frame.height})
        if (!std::isfinite(value)) std::abort();
    if (!(frame.width > 0) || !(frame.height > 0)) std::abort();
    const std::string written = vuro::frames_format_line(key, frame);
    const auto again = vuro::frames_parse_line(written);
    if (!again || *again != *parsed || vuro::frames_format_line(again->first, again->second) != written) std::abort();
    return 0;
}
