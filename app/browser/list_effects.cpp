#include "browser/list_effects.hpp"

#include <utility>

#include <algorithm>

#include "vuro/base/text.hpp"
#include "vuro/core/lists.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/watch.hpp"

namespace pellix {

void list_rows_effect(ListRowsBinding binding) {
    vuro::effect_watch_new([keys = binding.row_keys] { return keys(); },
                           [binding](const RowKeys& now, const RowKeys&) {
                               const auto handed = std::exchange(*binding.handed->borrow_mut(), std::nullopt);
                               if (handed && *handed == now) return;
                               vuro::app_list_reload_rows(binding.list);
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

TextFieldSelection text_field_selection_clamp(std::pair<std::size_t, std::size_t> wanted, std::string_view text) {
    const std::size_t length = vuro::count_scalars(text);
    const std::size_t a = std::min(wanted.first, length);
    const std::size_t b = std::min(wanted.second, length);
    return TextFieldSelection{std::min(a, b), std::max(a, b)};
}

void text_field_selection_effect(vuro::NodeId field, vuro::Trigger request, vuro::Signal<std::string> text,
                                 vuro::SharedFn<std::pair<std::size_t, std::size_t>()> selection) {
    const vuro::OwnerKey owner = vuro::reactive_current_owner();
    vuro::effect_watch_new([request] { vuro::reactive_track(request.key); },
                           [field, text, selection, owner] {
                               if (!vuro::reactive_owner_alive(owner)) return;
                               const TextFieldSelection range =
                                   text_field_selection_clamp(selection(), text.get_untracked());
                               vuro::post_main([field, range] {
                                   (void)vuro::try_with_tree(
                                       [&](vuro::TreeHost& tree) { tree.update_props(field, vuro::AnyBox(range), false); });
                               });
                           });
}

}  // namespace pellix
