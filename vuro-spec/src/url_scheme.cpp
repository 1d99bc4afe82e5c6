#include "vuro/spec/url_scheme.hpp"

namespace vuro {

std::string spec_strip_url_scheme(std::string_view url) {
    const std::size_t at = url.find("://");
    if (at == std::string_view::npos) return std::string(url);
    return std::string(url.substr(at + 3));
}

}  // namespace vuro
