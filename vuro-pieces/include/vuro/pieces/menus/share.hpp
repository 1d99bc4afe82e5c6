// Sharing a link through the system's share sheet: the link, its title,
// extra actions offered with the share and optionally the element the sheet
// is anchored to. Presenting registers the actions (the previous share's are
// removed first) and asks the tree host to share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/element_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"

namespace vuro::pieces {

struct ShareAction {
    PieceText title;
    SharedFn<void()> action;
    std::uint8_t kind = 0;
};

struct ShareRequest {
    std::string link;
    std::string title;
    std::vector<ShareAction> actions;
    std::optional<ElementId> anchor;
};

ShareRequest piece_share_add_action(ShareRequest request, ShareAction action);
ShareRequest piece_share_set_anchor(ShareRequest request, ElementId anchor);
// 1 when the host took the share, else 0.
std::uint32_t piece_share_present(ShareRequest request);

}  // namespace vuro::pieces
