// The parsed contents of a FilterSet, as the engine builder reads them.
//
// Domain names are already turned into domain keys and patterns into their
// stored form; texts are kept only when the set was made to keep them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rule_parser.hpp"

namespace pellix::adblock {

struct StoredNetworkRule {
    std::uint32_t mask = 0;
    std::string pattern;
    std::uint64_t host_key = 0;  // with bits::kHostRest: the key of the rule's host
    std::vector<std::uint64_t> include, exclude;
    std::uint32_t text = 0xffffffffu;
};

struct StoredCosmeticRule {
    detail::CosmeticFilter::Kind kind = detail::CosmeticFilter::hide;
    std::string selector;
    std::vector<std::uint64_t> include, exclude;
    std::uint32_t text = 0xffffffffu;
};

struct FilterSetData {
    bool keep_texts = false;
    // The kept rules' texts, in the order they were added; a hosts-file
    // entry is kept as "||host^".
    std::vector<std::string> texts;
    // "||host^" blocking rules without options: (host key, text index).
    std::vector<std::pair<std::uint64_t, std::uint32_t>> plain_hosts;
    std::vector<StoredNetworkRule> network;
    std::vector<StoredCosmeticRule> cosmetic;
};

}  // namespace pellix::adblock
