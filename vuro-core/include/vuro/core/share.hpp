// Sharing a text through the system's share sheet, with extra entries the
// sheet may offer. Each share replaces the previous one's actions in the
// menu action table, so a sheet only ever runs closures of the latest share.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/core/menu_actions.hpp"

namespace vuro {

struct ShareEntry {
    std::string label;
    std::uint8_t flag = 0;
    MenuAction action;
};

struct ShareActionEntry {
    std::string label;
    std::uint64_t action = 0;
    std::uint8_t flag = 0;
    friend bool operator==(const ShareActionEntry&, const ShareActionEntry&) = default;
};

// Registers each entry's action and remembers its id as a share action;
// the entries by id, in order.
std::vector<ShareActionEntry> app_share_register_actions(std::vector<ShareEntry> items);

// Drops the previous share's actions, registers these, then hands the share
// to the tree host; false when the host could not share.
bool app_share(std::string_view title, std::string_view text, std::vector<ShareEntry> items,
               std::optional<std::string_view> anchor_element_id);

}  // namespace vuro
