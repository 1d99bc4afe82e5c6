/*
 * Pairs each capability name with the level level_of reports for its code, and returns the pairs
 * sorted by name.
 */
#include "vuro/script/conformance_caps.hpp"

#include <algorithm>

namespace vuro::script {

std::vector<ConformanceCap> conformance_caps_snapshot(const SharedFn<std::uint8_t(std::uint8_t)>& level_of) {
    std::vector<ConformanceCap> caps;
    caps.reserve(kCapNames.size());
    for (std::size_t code = 0; code < kCapNames.size(); ++code)
        caps.push_back(ConformanceCap{std::string(kCapNames[code]), level_of(static_cast<std::uint8_t>(code))});
    // After this sort an entry's position no longer equals its code.
    std::ranges::sort(caps, {}, &ConformanceCap::name);
    return caps;
}

}  // namespace vuro::script
