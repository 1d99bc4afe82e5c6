// libFuzzer target for deep-link paths, as a second launch, a launcher
// shortcut or the saved navigation state gives them. Checks that reading
// never crashes, that every segment and pair read is valid UTF-8 and no
// segment is empty, and that the path built from what was read reads back
// to the same segments and pairs, and builds again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vuro/base/text.hpp"
#include "vuro/core/routes.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vuro::ParsedPath parsed = vuro::app_nav_parse_path(text);
    for (const std::string& segment : parsed.segments)
        if (segment.empty() || !vuro::utf8_is_valid(segment)) std::abort();
    for (const auto& [key, value] : parsed.query)
        if (!vuro::utf8_is_valid(key) || !vuro::utf8_is_valid(value)) std::abort();
    const std::string built = vuro::app_nav_build_path(parsed.segments, parsed.query);
    if (built.starts_with('/')) std::abort();
    const vuro::ParsedPath again = vuro::app_nav_parse_path(built);
    if (again.segments != parsed.segments || again.query != parsed.query) std::abort();
    if (vuro::app_nav_build_path(again.segments, again.query) != built) std::abort();
    return 0;
}
