/*
 * Builds one tab of a document strip, a title button beside a close button, and handles its
 * closing and dragging. Clicks change the shared DocumentTabs model directly, and the highlight
 * follows from its selection. A drag carries the strip's number and the document id as text; the
 * drop on another tab checks that text and then asks the model to move the dragged id.
 */
#include "vuro/pieces/tabs/document_tab.hpp"

#include <atomic>
#include <utility>

#include <fmt/format.h>

#include "vuro/base/text.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/menus/piece_menu_item.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

namespace {

constexpr std::uint8_t kRoleTab = 11;
constexpr const char* kCloseSymbol = "44";

// Each strip takes its own number, even when strips are made on several threads.
std::atomic<std::uint64_t> next_strip_number{1};

FlagFn selected_flag(DocumentTabs tabs, std::string id) {
    return [tabs, id = std::move(id)] { return build_document_tab_is_selected(tabs, id); };
}

}  // namespace

std::uint64_t document_strip_number_next() { return next_strip_number.fetch_add(1); }

void document_tab_close(const DocumentStripState& strip, const std::string& id) {
    // A close handler replaces the removal: the model stays as it is unless the handler changes
    // it.
    if (strip.on_close) {
        (*strip.on_close)(id);
        return;
    }
    build_id_list_signal_remove(strip.tabs, id);
}

// Document "readme" in strip 3 travels as "3:readme", the form that document_tab_drop expects.
TransferPayload document_tab_payload(std::uint64_t strip, std::string_view id) {
    TransferItem item;
    item.entries.push_back(spec_transfer_entry(std::string(kDocumentTabType), fmt::format("{}:{}", strip, id)));
    TransferPayload payload;
    payload.items.push_back(std::move(item));
    return payload;
}

std::uint32_t document_tab_drag_over(const DragOver& drag) {
    // Another program may offer the tab type too: only this program's tabs move.
    if (!drag.own_origin) return 0;
    for (const std::string& type : drag.types)
        if (type == kDocumentTabType) return kDocumentTabOperation;
    // Zero refuses the drag.
    return 0;
}

// Returns false for a payload that is empty, lacks the tab type, is not valid UTF-8, comes from
// another strip or names an id no longer in the model.
bool document_tab_drop(std::string_view target_id, const DocumentTabs& tabs, std::uint64_t strip,
                       const TransferPayload& payload) {
    if (payload.items.empty()) return false;
    const auto data = spec_item_data_for_type(payload.items.front(), kDocumentTabType);
    if (!data) return false;
    const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
    if (!utf8_is_valid(text)) return false;
    // The colon belongs to the prefix, so that strip 3 does not accept "31:a". Only the prefix is
    // cut off, so an id may itself contain colons.
    const std::string prefix = fmt::format("{}:", strip);
    if (!text.starts_with(prefix)) return false;
    const std::string dragged(text.substr(prefix.size()));
    const std::vector<std::string> ids = tabs.ids.get();
    const auto target = std::ranges::find(ids, target_id);
    if (target == ids.end()) return false;
    // The dragged tab takes the target's index: in a, b, c, dropping a on c moves it to index 2
    // and gives b, c, a.
    return build_id_list_signal_move(tabs, dragged, static_cast<std::uint64_t>(target - ids.begin()));
}

NodeId document_tab_build(OwnerKey content_owner, const SharedStripState& strip, const DocumentTabSignals& signals,
                          NodeId parent) {
    return with_owner(content_owner, [&] {
        // Read once: the actions, element ids and drag data below stay bound to this id, while the
        // title is computed from the item signal.
        const std::string id = signals.item.get();
        // The strip's key keeps the element ids apart when two strips show the same document.
        const std::string element_key = fmt::format("{}:{}", strip->key, id);
        const DocumentTabs tabs = strip->tabs;

        ButtonPiece title;
        title.label = PieceText::computed([item = signals.item, strip] { return strip->title(item.get()); });
        title.highlighted = selected_flag(tabs, id);
        title.action = SharedFn<void()>([tabs, id] {
            // A click that arrives after the document was removed must not select an id the model
            // no longer holds.
            if (build_id_list_signal_contains(tabs, id)) tabs.selected.set(id);
        });
        auto title_button = decorate(std::move(title))
                                .id(tree_element_id_keyed_string_ref(kDocumentTabId, element_key))
                                .semantics([flag = selected_flag(tabs, id)] {
                                    SemanticsSpec spec;
                                    spec.patch.role = kRoleTab;
                                    spec.tri_state = PieceFlag(flag);
                                    return spec;
                                });

        // Shared by the close button and the context menu, so both take the same path.
        const SharedFn<void()> close = [strip, id] { document_tab_close(*strip, id); };
        ButtonPiece close_piece;
        close_piece.label = strip->close_label;
        close_piece.icon = ButtonIcon(kCloseSymbol);
        close_piece.action = close;
        auto close_button =
            decorate(std::move(close_piece)).id(tree_element_id_keyed_string_ref(kDocumentCloseId, element_key));

        BoxedPieces children;
        children.push_back(box_piece(std::move(title_button)));
        children.push_back(box_piece(std::move(close_button)));
        HorizontalStack<BoxedPieces> row{std::move(children), {}, 2.0, StackAlignment::Center};

        DropTargetSpec drop;
        drop.accepted_types = {std::string(kDocumentTabType)};
        drop.drag_over = [](const DragOver& drag) { return document_tab_drag_over(drag); };
        // The strip's number is captured here and in the drag source, so a tab can be dropped only
        // within the strip it came from.
        drop.drop = [id, tabs, number = strip->number](const TransferPayload& payload) {
            return document_tab_drop(id, tabs, number, payload);
        };
        return decorate(std::move(row))
            .context_menu({piece_menu_item(strip->close_label, close)})
            .drag_source([id, number = strip->number](double, double) {
                return std::optional<TransferPayload>(document_tab_payload(number, id));
            })
            .drop_target(std::move(drop))
            .build(parent);
    });
}

}  // namespace vuro::pieces
