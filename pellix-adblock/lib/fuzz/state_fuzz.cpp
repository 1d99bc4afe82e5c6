// libFuzzer target for the blocking state file. Checks that reading never
// crashes and that accepted states write out as a document that reads back
// to the same states.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "pellix/adblock/lib/state_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<pellix::ListStates> lists = pellix::adblock_state_parse(bytes);
    if (!lists) return 0;
    const std::string written = pellix::adblock_state_serialize(*lists);
    const std::optional<pellix::ListStates> again = pellix::adblock_state_parse(written);
    if (!again || *again != *lists) std::abort();
    return 0;
}
