/*
 * Edits and queries the model of open documents, an ordered list of ids and an optional selected
 * id held in two signals. The editing functions read without tracking, copy the list, change the
 * copy and set it back, so a caller inside an effect does not come to depend on what it edits. The
 * selection test reads with tracking, so that highlights and pages follow it.
 */
#include "vuro/pieces/tabs/document_tabs.hpp"

#include <algorithm>
#include <utility>

#include "vuro/reactive/batch.hpp"

namespace vuro::pieces {

namespace {

std::optional<std::size_t> position_of(const std::vector<std::string>& ids, std::string_view id) {
    const auto found = std::ranges::find(ids, id);
    if (found == ids.end()) return std::nullopt;
    return static_cast<std::size_t>(found - ids.begin());
}

}  // namespace

bool build_id_list_signal_contains(const DocumentTabs& model, std::string_view id) {
    return position_of(model.ids.get_untracked(), id).has_value();
}

bool build_id_list_signal_remove(const DocumentTabs& model, std::string_view id) {
    std::vector<std::string> ids = model.ids.get_untracked();
    const auto at = position_of(ids, id);
    if (!at) return false;
    ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(*at));
    // Both signals change in one batch, so observers do not see a selection that is already gone
    // from the list.
    reactive_batch([&] {
        const std::optional<std::string> selected = model.selected.get_untracked();
        if (selected && *selected == id) {
            std::optional<std::string> next;
            // The id was erased above, so its old position now holds the right neighbour. Removing
            // b from a, b, c selects c; removing c selects b; removing the last document clears
            // the selection.
            if (*at < ids.size())
                next = ids[*at];
            else if (!ids.empty())
                next = ids.back();
            model.selected.set(std::move(next));
        }
        model.ids.set(std::move(ids));
    });
    return true;
}

bool build_id_list_signal_move(const DocumentTabs& model, std::string_view id, std::uint64_t index) {
    std::vector<std::string> ids = model.ids.get_untracked();
    const auto at = position_of(ids, id);
    if (!at) return false;
    // The id was found, so the list is not empty and the subtraction cannot wrap. An index past
    // the end means the last place.
    const std::size_t target = static_cast<std::size_t>(std::min<std::uint64_t>(index, ids.size() - 1));
    // Already in place: counts as success but sets no signal.
    if (target == *at) return true;
    std::string moved = std::move(ids[*at]);
    ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(*at));
    // The target is the final index, counted after the erase; it is at most the shortened size, so
    // the insert stays in range.
    ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(target), std::move(moved));
    model.ids.set(std::move(ids));
    return true;
}

void build_id_list_signal_select_adjacent(const DocumentTabs& model, bool backward) {
    const std::vector<std::string> ids = model.ids.get_untracked();
    const std::size_t n = ids.size();
    if (n == 0) return;
    const std::optional<std::string> selected = model.selected.get_untracked();
    // A missing or unknown selection counts as position 0.
    const std::size_t p = selected ? position_of(ids, *selected).value_or(0) : 0;
    // Adding n first keeps the unsigned subtraction from wrapping: with three tabs, going back
    // from 0 gives 2.
    const std::size_t k = backward ? (p + n - 1) % n : (p + 1) % n;
    model.selected.set(ids[k]);
}

bool build_document_tab_is_selected(const DocumentTabs& model, std::string_view id) {
    return model.selected.with([&](const std::optional<std::string>& selected) { return selected && *selected == id; });
}

}  // namespace vuro::pieces
