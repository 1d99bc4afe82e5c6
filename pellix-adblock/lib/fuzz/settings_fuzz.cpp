// libFuzzer target for the blocking preferences' JSON, damaged or
// hand-edited: an input whose first byte is even is the per-site levels, an
// odd one the custom lists. Checks that reading never crashes and that what
// reads writes out as text that reads back to the same settings and writes
// again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pellix/adblock/lib/settings_json.hpp"

namespace {

template <class Read, class Write>
void check_round_trip(std::string_view text, Read read, Write write) {
    const auto first = read(text);
    if (!first) return;
    const std::string written = write(*first);
    const auto again = read(written);
    if (!again || !(*again == *first) || write(*again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        check_round_trip(text, pellix::library_site_levels_from_json, pellix::library_site_levels_to_json);
    else
        check_round_trip(text, pellix::library_custom_lists_from_json, pellix::library_custom_lists_to_json);
    return 0;
}
