/* The native tree view: a flattened tree on the virtualised list. The
 * framework fills the structure in update batches (parents before their
 * children) and places each node's content canvas itself; the tree keeps
 * the canvases by node id across batches and frees them with the tree.
 * Expansion and selection made by the user are reported by id (selection
 * once per burst, posted); those made by the program are not. Unknown
 * handles and ids do nothing. User-interface thread only. */
#ifndef VURO_XAML_TREE_H
#define VURO_XAML_TREE_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*VuroTreeExpandCallback)(VuroCtx ctx, uint64_t id, int32_t expanded);
/* The ids are valid during the call only; an unknown node reports 0. */
typedef void (*VuroTreeSelectCallback)(VuroCtx ctx, const uint64_t* ids, int32_t count);
typedef void (*VuroTreeLayoutCallback)(VuroXamlHandle tree);

VuroXamlHandle vuro_xaml_tree_new(VuroCtx ctx, double row_height, double indent, int32_t selectable, int32_t multiple,
                                  VuroTreeExpandCallback on_expand, VuroTreeSelectCallback on_select,
                                  VuroTreeLayoutCallback on_layout);
void vuro_xaml_tree_begin_update(VuroXamlHandle tree);
/* A missing parent makes the node a root. */
void vuro_xaml_tree_add_node(VuroXamlHandle tree, uint64_t id, uint64_t parent, int32_t has_parent, const char* title,
                             int32_t has_unrealized_children, int32_t unselectable, int32_t expanded);
void vuro_xaml_tree_end_update(VuroXamlHandle tree);
/* A new handle of the node's canvas (the caller destroys it), or null. */
VuroXamlHandle vuro_xaml_tree_create_node(VuroXamlHandle tree, uint64_t id);
/* 1 when the node's row is shown (every ancestor expanded) and it has a
 * canvas; writes the width left for the row's content when shown. */
int32_t vuro_xaml_tree_has_node(VuroXamlHandle tree, uint64_t id, double* width);
void vuro_xaml_tree_expand(VuroXamlHandle tree, uint64_t id, int32_t expanded);
void vuro_xaml_tree_select(VuroXamlHandle tree, const uint64_t* ids, int32_t count);
void vuro_xaml_tree_reveal(VuroXamlHandle tree, uint64_t id);
/* Ends the tree's state and frees its canvases; the handle is released with vuro_xaml_destroy. */
void vuro_xaml_tree_free(VuroXamlHandle tree);

#ifdef __cplusplus
}
#endif

#endif
