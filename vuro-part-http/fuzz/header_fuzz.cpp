// libFuzzer target for a response's header lines as the transport hands
// them, one a line. Checks that reading never crashes, that every header
// read has a token for its name and a value without NUL, CR, LF or blanks
// and tabs at its ends, and that the headers written out as lines read back
// to the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vuro/http/headers.hpp"

using namespace vuro::http;

namespace {

HeaderList read_lines(std::string_view text) {
    HeaderList headers;
    bool taken = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        taken = http_header_line_add(headers, line, taken);
    }
    return headers;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const HeaderList headers = read_lines(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string written;
    for (const auto& [name, value] : headers) {
        if (!http_header_name_valid(name) || !http_header_value_valid(value)) std::abort();
        if (!value.empty() && (blank(value.front()) || blank(value.back()))) std::abort();
        written += name + ": " + value + "\r\n";
    }
    if (read_lines(written) != headers) std::abort();
    return 0;
}
