// The native tree view driven by its binding: a new source or a reload
// rebuilds the whole structure in one batch (parents before children) and
// sets the selection again; a layout request only binds and places the
// content of the rows shown. Both run on a posted turn, never inside a
// native callback. User-interface thread only.
#pragma once

#include "vuro/core/list_records.hpp"
#include "vuro/toolkit/tree_binding.hpp"

namespace vuro {

void tk_tree_set_source(VuroXamlHandle tree, TreeSource source);
void tk_tree_request_refresh(VuroXamlHandle tree, bool reload);
// The posted refresh, for the node it was posted for.
void tk_tree_refresh(VuroXamlHandle tree, PackedNode node, bool reload);
void tk_tree_command(VuroXamlHandle tree, const TreeCommand& command);
// Forgets the binding, ends the native tree and releases its content handles.
void tk_tree_destroy(VuroXamlHandle tree);

// The native tree asks for its rows to be laid out.
void tk_tree_on_layout(VuroXamlHandle tree) noexcept;

}  // namespace vuro
