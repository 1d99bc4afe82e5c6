/*
 * Renders a blocking status as debug text: the plain kinds as their bare name, Ready and Failed as
 * a struct with their fields, assembled by the vuro debug helpers. The second overload covers a
 * status that may be absent and hands a present one to the first.
 */
#include "pellix/adblock/lib/blocking_status.hpp"

#include <vuro/base/format.hpp>

namespace pellix {

std::string adblock_blocking_status_debug(const BlockingStatus& status) {
    switch (status.kind) {
        case BlockingStatus::Kind::Off: return "Off";
        case BlockingStatus::Kind::WaitingForLists: return "WaitingForLists";
        case BlockingStatus::Kind::Loading: return "Loading";
        case BlockingStatus::Kind::Ready: {
            std::vector<std::string> missing;
            missing.reserve(status.missing.size());
            for (const SourceId& id : status.missing) missing.push_back(vuro::debug_string(id));
            const std::string lists = std::to_string(status.lists);
            const std::string missing_text = vuro::debug_list(missing);
            return vuro::debug_struct("Ready", {{"lists", lists}, {"missing", missing_text}});
        }
        case BlockingStatus::Kind::Failed: {
            const std::string error = vuro::debug_string(status.error);
            return vuro::debug_struct("Failed", {{"error", error}});
        }
    }
    // Reached only when kind matches no case above; without it the function would run off its end
    // with no string to return.
    return "Off";
}

std::string adblock_blocking_status_debug(const std::optional<BlockingStatus>& status) {
    return vuro::debug_option(status, [](const BlockingStatus& s) { return adblock_blocking_status_debug(s); });
}

}  // namespace pellix
