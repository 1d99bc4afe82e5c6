// The state of the engine of the default level as the settings page and the
// log show it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pellix/adblock/lib/source.hpp"

namespace pellix {

struct BlockingStatus {
    enum class Kind : std::uint8_t { Off, WaitingForLists, Loading, Ready, Failed };

    Kind kind = Kind::Off;
    std::uint64_t lists = 0;        // Ready: lists compiled into the level's engines
    std::vector<SourceId> missing;  // Ready: the level's lists that were not available
    std::string error;              // Failed

    static BlockingStatus off() { return {Kind::Off, 0, {}, {}}; }
    static BlockingStatus waiting_for_lists() { return {Kind::WaitingForLists, 0, {}, {}}; }
    static BlockingStatus loading() { return {Kind::Loading, 0, {}, {}}; }
    static BlockingStatus ready(std::uint64_t lists, std::vector<SourceId> missing) {
        return {Kind::Ready, lists, std::move(missing), {}};
    }
    static BlockingStatus failed(std::string error) { return {Kind::Failed, 0, {}, std::move(error)}; }

    friend bool operator==(const BlockingStatus&, const BlockingStatus&) = default;
};

// Off, WaitingForLists, Loading, Ready { lists: 5, missing: ["x"] },
// Failed { error: "..." }.
std::string adblock_blocking_status_debug(const BlockingStatus& status);
// None, or Some(...) around the status.
std::string adblock_blocking_status_debug(const std::optional<BlockingStatus>& status);

}  // namespace pellix
