// Domain names between Unicode and ASCII, as the URL Standard's "domain to
// ASCII" and "domain to Unicode": UTS #46 through ICU with CheckBidi,
// CheckJoiners and nontransitional processing; hyphen and DNS-length checks
// only when strict. Plain ASCII names never reach ICU.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vuro::url {

// The ASCII form of a domain (lower case, punycode labels), or no value when
// the Standard's domain to ASCII fails, including a forbidden domain code point.
std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict = false);

// The Unicode form of a domain; errors are tolerated and the best-effort text
// is returned, as the Standard's domain to Unicode does.
std::string domain_to_unicode(std::string_view domain);

}  // namespace vuro::url
