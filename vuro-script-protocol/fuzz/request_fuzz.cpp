// libFuzzer target for the automation request-line reader. Checks that
// reading never crashes and that a step that was read writes out as JSON
// that reads back to the same step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vuro/base/json_write.hpp"
#include "vuro/script_protocol/request.hpp"
#include "vuro/script_protocol/step_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    auto request = vuro::read_request(line);
    if (!request) {
        (void)request.error().to_string();
        return 0;
    }
    const std::string written = vuro::json_write(vuro::ser_step_to_json(request->step));
    auto again = vuro::read_step_from_text(written);
    if (!again || !(*again == request->step)) std::abort();
    return 0;
}
