// The URL Standard's host parser: domains (through domain to ASCII), IPv4
// in every number form the Standard accepts, bracketed IPv6, and opaque
// hosts of non-special URLs. Results are appended in serialized form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vuro/url/url.hpp"

namespace vuro::url::detail {

// Parses `input` and appends the host's serialization to `out`; the kind, or
// no value (nothing appended) on failure. `input` must not be empty unless opaque.
std::optional<HostKind> parse_host(std::string_view input, bool is_opaque, std::string& out);

// The Standard's "ends in a number" test on an ASCII domain.
bool ends_in_number(std::string_view domain);

// IPv4 parser on an ASCII domain; no value on failure.
std::optional<std::uint32_t> parse_ipv4(std::string_view input);

void serialize_ipv4(std::uint32_t address, std::string& out);

}  // namespace vuro::url::detail
