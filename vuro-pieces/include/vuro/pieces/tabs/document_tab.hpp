// One tab of a document strip: the document's title button and its close
// button in a row that can be closed from its context menu, dragged, and
// dropped on to reorder. Everything a tab makes belongs to the content
// owner it is built under; the strip state is shared by all tabs of a strip.
//
// A dragged tab offers one item with one entry of the document-tab type
// whose text is the strip number, ":" and the document id. A drop is taken
// only from the same strip (the number before the first ":" matches), and
// the dragged document takes the place of the tab it was dropped on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/core/context_menu.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/structure/keyed_item_store.hpp"
#include "vuro/pieces/tabs/document_tabs.hpp"
#include "vuro/pieces/tabs/document_tabs_view.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/spec/transfer.hpp"

namespace vuro::pieces {

inline constexpr std::string_view kDocumentTabType = "application/vnd.vuro.document-tab";
// The drag operation a tab accepts: copy, the one the toolkit permits.
inline constexpr std::uint32_t kDocumentTabOperation = 1;

struct DocumentStripState {
    std::string close_label;
    DocumentTitle title;
    DocumentTabs tabs;
    std::string key;                        // first half of each tab button's element-id key
    std::optional<DocumentClose> on_close;  // present: closing calls it instead of removing the id
    std::uint64_t number = 0;
};
using SharedStripState = std::shared_ptr<const DocumentStripState>;

// Process-wide, from 1, never reused.
std::uint64_t document_strip_number_next();

using DocumentTabSignals = CellSignals<std::string, std::string>;
NodeId document_tab_build(OwnerKey content_owner, const SharedStripState& strip, const DocumentTabSignals& signals,
                          NodeId parent);

TransferPayload document_tab_payload(std::uint64_t strip, std::string_view id);
// Copy for a drag from this program that offers the document-tab type, else 0.
std::uint32_t document_tab_drag_over(const DragOver& drag);
// Moves the dragged document of the same strip to the target's position.
bool document_tab_drop(std::string_view target_id, const DocumentTabs& tabs, std::uint64_t strip,
                       const TransferPayload& payload);

// The close of a tab's button and menu entry: `on_close` when there is one,
// else removal from the model.
void document_tab_close(const DocumentStripState& strip, const std::string& id);

}  // namespace vuro::pieces
