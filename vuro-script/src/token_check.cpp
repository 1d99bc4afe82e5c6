#include "vuro/script/token_check.hpp"

#include <algorithm>
#include <cstddef>

namespace vuro::script {

bool tokens_equal(std::string_view given, std::string_view expected) {
    // Walk the expected token whatever was given, so the time does not tell
    // how many leading bytes matched.
    unsigned char diff = given.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        diff |= static_cast<unsigned char>(g ^ static_cast<unsigned char>(expected[i]));
    }
    return diff == 0;
}

FailedTokenPacer::Duration FailedTokenPacer::on_failure() {
    ++failures_;
    if (failures_ <= kFreeFailures) return Duration::zero();
    const auto delay = kStep * (failures_ - kFreeFailures);
    return std::min<Duration>(delay, kMaxDelay);
}

}  // namespace vuro::script
