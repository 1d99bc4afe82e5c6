/*
 * Ties native list calls to reactive state through watches, whose first function reads what is
 * tracked and whose second acts on a change.
 */
#include "browser/list_effects.hpp"

#include <utility>

#include "vuro/core/lists.hpp"
#include "vuro/reactive/watch.hpp"

namespace pellix {

void list_rows_effect(ListRowsBinding binding) {
    vuro::effect_watch_new([keys = binding.row_keys] { return keys(); },
                           [binding](const RowKeys& now, const RowKeys&) {
                               // Taking the keys out makes them count for one run only. With {1,
                               // 2} handed and now current, nothing reloads; a later change to {1,
                               // 2, 3} finds none handed and does.
                               const auto handed = std::exchange(*binding.handed->borrow_mut(), std::nullopt);
                               if (handed && *handed == now) return;
                               vuro::app_list_reload_rows(binding.list);
                               // Handed keys that differ still reload, but without this scroll.
                               if (!handed && binding.initial_scroll) vuro::app_list_initial_scroll(binding.list);
                               if (binding.on_rows_changed) (*binding.on_rows_changed)();
                           });
}

void list_editing_effect(vuro::NodeId list, vuro::SharedFn<bool()> editing) {
    vuro::effect_watch_new([editing] { return editing(); },
                           [list](bool on, bool) { vuro::app_list_set_editing(list, on); });
}

void list_scroll_effect(vuro::NodeId list, vuro::Trigger scroll) {
    vuro::effect_watch_new([scroll] { vuro::reactive_track(scroll.key); },
                           [list] { vuro::app_list_initial_scroll(list); });
}

}  // namespace pellix
