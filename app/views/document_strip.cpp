/*
 * Builds the tab row either by handing the strip's context to the caller's own builder or by
 * assembling a scroller and a new-document button side by side. On the second path the model's ids
 * drive a keyed list, and the tab builder turns each id's signals into one tab.
 */
#include "views/document_strip.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "views/chrome_pieces.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/scroll_view.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/keyed_for_each.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/pieces/tabs/document_tab.hpp"
#include "vuro/reactive/owner.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

constexpr double kStripHeight = 44;

}  // namespace

vp::BoxedPiece view_document_strip(const vp::DocumentStrip& strip) {
    // Returns before any other field is read, so `id`, `tab` and `on_new` matter only to the
    // default strip, which needs `id` to be set.
    if (strip.custom) return (*strip.custom)(strip.context);
    // Each id is its own key, so a tab is matched by its document and not by its position when the
    // list is reordered. Two equal ids would share one key.
    auto tabs = vp::keyed_for_each(
        [model = strip.context.model] { return model.ids.get(); }, [](const std::string& key) { return key; },
        [tab = strip.tab](const vp::DocumentTabSignals& signals, vuro::NodeId parent) {
            // The owner is looked up when a tab is built, not when the strip is, so the tab
            // belongs to the scope that is current at that moment.
            return vp::document_tab_build(vuro::reactive_current_owner(), tab, signals, parent);
        });
    auto row = vp::decorate(vp::hstack(4, vuro::StackAlignment::Center, std::move(tabs))).id(*strip.id).semantics([] {
        return chrome_role(kRoleTabList);
    });
    auto scroll = vp::decorate(vp::ScrollView<decltype(row)>{std::move(row), std::nullopt, 1})
                      .fixed_height(kStripHeight)
                      .fill(vp::FillAxis::Both);
    // The button is built only when the first function returns true, which is what makes the
    // `*on_new` below valid. Both functions hold copies, because `strip` is only a reference and
    // they may run after this call returns.
    auto add = vp::dynamic_container([on_new = strip.on_new] { return on_new.has_value(); },
                                     [title = strip.new_label, id = strip.id, on_new = strip.on_new] {
                                         return view_document_new_button(title, *id, *on_new);
                                     });
    return vp::box_piece(vp::hstack(4, vuro::StackAlignment::Center, std::move(scroll), std::move(add)));
}

vp::BoxedPiece view_document_new_button(vp::PieceText title, const vuro::ElementId& strip_id,
                                        vuro::SharedFn<void()> action) {
    vp::ButtonPiece button;
    button.label = std::move(title);
    button.action = std::move(action);
    // Keyed by the strip's id, so two strips in one window give their buttons different ids.
    return vp::box_piece(
        vp::decorate(std::move(button)).id(vuro::tree_element_id_keyed_str(vp::kDocumentNewId, strip_id.text)));
}

}  // namespace pellix
