// libFuzzer target for the downloads list as the preference holds it,
// damaged or hand-edited. Checks that reading never crashes and that a list
// that reads writes out as text that reads back to the same records and
// writes again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pages/page_records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = pellix::library_downloads_from_json(text);
    if (!read) return 0;
    std::string written;
    pellix::library_downloads_to_json(*read, written);
    const auto again = pellix::library_downloads_from_json(written);
    if (!again || *again != *read) std::abort();
    std::string rewritten;
    pellix::library_downloads_to_json(*again, rewritten);
    if (rewritten != written) std::abort();
    return 0;
}
