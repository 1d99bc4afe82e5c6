// The model of a set of documents shown as tabs: the document ids in strip
// order and the selected id, each a signal. The operations below read the
// model untracked (an effect calling them does not follow the model), work
// on a copy and write a whole list back; ids compare byte for byte and the
// first equal entry wins. The selection may name an id that is not (or no
// longer) in the list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

struct DocumentTabs {
    Signal<std::vector<std::string>> ids;
    Signal<std::optional<std::string>> selected;
};

bool build_id_list_signal_contains(const DocumentTabs& model, std::string_view id);
// Removes the first equal id. When it was selected, the id now at its place
// (else the new last id, else none) is selected, in one batch with the list
// write, so no observer sees the new list with the removed selection.
bool build_id_list_signal_remove(const DocumentTabs& model, std::string_view id);
// Moves the id so it ends at min(index, length - 1); true when the id is in
// the list (nothing is written when it already stands there).
bool build_id_list_signal_move(const DocumentTabs& model, std::string_view id, std::uint64_t index);
// Selects the next (or previous) id, wrapping at both ends; a selection not
// in the list counts as the first entry. Writes even when the value stays.
void build_id_list_signal_select_adjacent(const DocumentTabs& model, bool backward);
// A tracked read of the selection.
bool build_document_tab_is_selected(const DocumentTabs& model, std::string_view id);

}  // namespace vuro::pieces
