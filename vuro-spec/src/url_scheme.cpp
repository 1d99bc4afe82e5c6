/*
 * Copies the result of spec_url_normalize into a string the caller owns.
 */
#include "vuro/spec/url_scheme.hpp"

#include "vuro/spec/pending_url.hpp"

namespace vuro {

std::string spec_strip_url_scheme(std::string_view url) { return std::string(spec_url_normalize(url)); }

}  // namespace vuro
