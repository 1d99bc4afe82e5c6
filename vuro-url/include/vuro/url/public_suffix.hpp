// Public suffixes and registrable domains of hosts, through libpsl with the
// system's public suffix list (the newer of the packaged data and the data
// built into libpsl). Hosts are given in their URL serialization (ASCII,
// lower case); IP addresses and empty hosts have neither.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vuro::url {

// The host's public suffix, with the implicit "*" rule for unknown names; a
// trailing "." is kept. No value when the host is not a domain.
std::optional<std::string> public_suffix(std::string_view host);

// True when the whole host is a public suffix ("com", "co.uk", "github.io").
bool is_public_suffix(std::string_view host);

// The public suffix plus one label ("example.co.uk"); no value when the host
// is not a domain or is itself a public suffix.
std::optional<std::string> registrable_domain(std::string_view host);

}  // namespace vuro::url
