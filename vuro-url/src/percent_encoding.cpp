/*
 * Percent-decodes and percent-encodes strings, leaving the work to the base library and to
 * detail::append_encoded; this code adds only the choice of writing spaces as '+'.
 */
#include "vuro/url/percent_encoding.hpp"

#include "chars.hpp"
#include "vuro/base/percent.hpp"

namespace vuro::url {

std::string percent_decode(std::string_view input) { return vuro::percent_decode(input); }

std::string percent_encode(std::string_view input, EncodeSet set, bool space_as_plus) {
    std::string out;
    out.reserve(input.size());
    if (!space_as_plus) {
        detail::append_encoded(out, input, set);
        return out;
    }
    // Each run between spaces is encoded by itself, and the '+' is pushed past the encode set: "a
    // b" gives "a++b".
    std::size_t start = 0;
    for (std::size_t space = input.find(' '); space != std::string_view::npos; space = input.find(' ', start)) {
        detail::append_encoded(out, input.substr(start, space - start), set);
        out.push_back('+');
        start = space + 1;
    }
    detail::append_encoded(out, input.substr(start), set);
    return out;
}

}  // namespace vuro::url
