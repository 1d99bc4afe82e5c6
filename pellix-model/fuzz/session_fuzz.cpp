// libFuzzer target for the saved tab session as the preference holds it,
// damaged or hand-edited. Checks that reading never crashes, that the
// selection names a tab (or is 0 without tabs), and that what was read
// writes out as text that reads back to the same session and writes again
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pellix/model/session.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const pellix::Session session = pellix::addr_session_from_json(text);
    if (session.tabs.empty() ? session.selected != 0 : session.selected >= session.tabs.size()) std::abort();
    const std::string written = pellix::addr_session_to_json(session);
    const pellix::Session again = pellix::addr_session_from_json(written);
    if (again != session || pellix::addr_session_to_json(again) != written) std::abort();
    return 0;
}
