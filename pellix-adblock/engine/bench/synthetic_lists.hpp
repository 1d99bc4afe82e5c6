// Generated filter lists for the benchmark: seeded, so every run builds the
// same text, and made up of the kinds of rules large general-purpose ad and
// tracker lists hold, in roughly their proportions: host rules (many of them
// third-party only), host-and-path rules, path patterns with "*" and "^",
// type, `domain=` and `important` options, a few dozen regular expressions,
// about 5% exceptions, generic and site-specific element hiding with a few
// hiding exceptions, and comment lines. No rule comes from a published list;
// hosts and sites are made-up names over common top-level domains.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pellix::adblock::bench {

std::string make_synthetic_lists(std::uint64_t seed, std::size_t network_rules = 60000,
                                 std::size_t cosmetic_rules = 20000);

}  // namespace pellix::adblock::bench
