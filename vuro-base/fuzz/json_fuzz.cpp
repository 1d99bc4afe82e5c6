// libFuzzer target for the strict JSON reader. Checks that reading never
// crashes, that the partial reader agrees with the whole one, and that what
// was read writes out as text that reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vuro/base/json_parse.hpp"
#include "vuro/base/json_write.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vuro::JsonParse partial = vuro::json_parse_partial(text);
    const auto value = vuro::json_parse(text);
    if (value.has_value() == partial.syntax_error.has_value()) std::abort();
    if (!value) return 0;
    for (const vuro::JsonStyle style : {vuro::JsonStyle::compact, vuro::JsonStyle::pretty}) {
        const std::string written = vuro::json_write(*value, style);
        const auto again = vuro::json_parse(written);
        if (!again || vuro::json_write(*again, style) != written) std::abort();
    }
    return 0;
}
