// application/x-www-form-urlencoded parsing and serializing (UTF-8 only).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vuro::url {

using FormPair = std::pair<std::string, std::string>;

// Splits at "&", drops empty pieces, splits each at its first "=", turns "+"
// into a space and percent-decodes; invalid UTF-8 becomes U+FFFD.
std::vector<FormPair> form_urlencoded_parse(std::string_view input);

// The byte serializer: A-Z a-z 0-9 * - . _ kept, space as "+", the rest as %XX.
std::string form_urlencoded_serialize_bytes(std::string_view input);

// name=value pairs joined by "&", each side through the byte serializer.
std::string form_urlencoded_serialize(std::span<const FormPair> pairs);

}  // namespace vuro::url
