// The native tree view as a flattened tree on the virtualised list: the
// list shows the rows of the expanded part of the tree, and each realised
// cell holds the node's content canvas, indented by its depth. A double
// click or Enter on a row toggles its expansion. The tree's state lives in
// a registry keyed by its handle; it goes with vuro_xaml_tree_free or with
// the list widget itself, and its canvases go with it.

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "accessibility.hpp"
#include "canvas_widget.hpp"
#include "common/accessibility_roles.hpp"
#include "common/contain.hpp"
#include "common/tree_model.hpp"
#include "controls/control_support.hpp"
#include "controls/list_accessibility.hpp"
#include "elements.hpp"
#include "text.hpp"
#include "vuro/xaml/list.h"
#include "vuro/xaml/tree.h"

namespace vuro::xaml::qt {

namespace {

constexpr double indent_step = 24.0;

// Everything one tree knows. `rows` translates between the list and the model: its entry at a list
// row is the index of that node in the model. `selection` is the accepted selection, `requested`
// the user's latest wish, which becomes the selection once report_selection has let it through.
struct TreeState {
    VuroXamlHandle handle = nullptr;
    QPointer<QWidget> view;
    VuroCtx ctx = 0;
    double row_height = 36.0;
    bool selectable = true;
    bool multiple = false;
    VuroTreeExpandCallback on_expand = nullptr;
    VuroTreeSelectCallback on_select = nullptr;
    VuroTreeLayoutCallback on_layout = nullptr;
    TreeModel model;
    std::vector<std::int32_t> rows;
    // Kept across batches so a row's elements survive a rebuild; freed with the tree.
    std::map<std::uint64_t, std::shared_ptr<ElementRef>> canvases;
    std::vector<std::uint64_t> selection;
    std::vector<std::uint64_t> requested;
    // True between begin_update and end_update; user_toggles and user_selects then ignore input,
    // since the model is being rebuilt.
    bool updating = false;
    bool report_pending = false;
};

std::map<VuroXamlHandle, std::shared_ptr<TreeState>>& trees() {
    static std::map<VuroXamlHandle, std::shared_ptr<TreeState>> registry;
    return registry;
}

std::shared_ptr<TreeState> tree_of(VuroXamlHandle handle) {
    const auto found = trees().find(handle);
    return found == trees().end() ? nullptr : found->second;
}

void request_layout(const TreeState& tree) {
    if (tree.on_layout == nullptr) return;
    VuroXamlHandle handle = tree.handle;
    run_callback("tree layout callback", [&] { tree.on_layout(handle); });
}

// Null for an id that was never added, or when the canvas widget is gone.
QWidget* canvas_of(const TreeState& tree, std::uint64_t id) {
    const auto found = tree.canvases.find(id);
    return found == tree.canvases.end() ? nullptr : found->second->widget();
}

// Translates the selected ids to list rows. With rows for the ids 10, 11, 20 and a selection of 20
// and 12, where 12 lies in a collapsed branch, only row 2 is marked. The hidden id stays in the
// selection and is marked again when its row comes back.
void mark_selection(TreeState& tree) {
    std::vector<std::int32_t> marked;
    for (std::size_t row = 0; row < tree.rows.size(); ++row) {
        const std::uint64_t id = tree.model.at(tree.rows[row]).id;
        if (std::find(tree.selection.begin(), tree.selection.end(), id) != tree.selection.end())
            marked.push_back(static_cast<std::int32_t>(row));
    }
    vuro_winui_list_select(tree.handle, marked.data(), static_cast<std::int32_t>(marked.size()));
}

// Each node's canvas tells a screen reader whether its row can expand and
// whether it is expanded.
void mark_expansion(const TreeState& tree) {
    for (const auto& [id, canvas] : tree.canvases) {
        // Canvases outlive the batch that added them, so the map can hold ids the present model no
        // longer has; those are skipped.
        const TreeModel::Node* node = tree.model.node(id);
        if (node == nullptr || canvas->widget() == nullptr) continue;
        const bool parent = !node->children.empty() || node->unrealized_children;
        // 0 is a row that cannot expand, 1 a collapsed one and 2 an expanded one. Children that
        // are announced but not yet added count as children.
        canvas->widget()->setProperty(row_expansion_property, parent ? (node->expanded ? 2 : 1) : 0);
    }
}

// The rows are replaced before the list hears the new count, because on_sync and on_row_event look
// rows up in tree.rows. The selection follows last, since its row numbers are those of the new
// rows.
void reload_rows(TreeState& tree) {
    mark_expansion(tree);
    tree.rows = tree.model.rows();
    vuro_winui_list_reload(tree.handle, static_cast<std::int32_t>(tree.rows.size()));
    mark_selection(tree);
}

// One report per burst of user changes, after the burst.
void report_selection(const std::weak_ptr<TreeState>& weak) {
    auto tree = weak.lock();
    if (!tree) return;
    // Cleared before the callback, so a selection made while it runs queues a report of its own.
    // The ids are copied for the same reason: such a change would overwrite `requested`.
    tree->report_pending = false;
    const std::vector<std::uint64_t> ids = tree->requested;
    // If the model refuses the request, the old selection is marked again, which undoes what the
    // list has already shown, and nobody is called.
    if (!tree->model.takes_selection(ids, tree->selection)) {
        mark_selection(*tree);
        return;
    }
    tree->selection = ids;
    mark_selection(*tree);
    if (tree->on_select == nullptr) return;
    const VuroCtx ctx = tree->ctx;
    auto callback = tree->on_select;
    run_callback("tree select callback", [&] { callback(ctx, ids.data(), static_cast<std::int32_t>(ids.size())); });
}

// Stores the wish and queues a single report. Three clicks before the event loop gets to it lead
// to one report with the ids of the third. The view is the context object, so the queued call is
// dropped if the view is destroyed first.
void user_selects(const std::shared_ptr<TreeState>& tree, std::vector<std::uint64_t> ids) {
    if (!tree->selectable || tree->updating) return;
    tree->requested = std::move(ids);
    if (tree->report_pending || tree->view == nullptr) return;
    tree->report_pending = true;
    std::weak_ptr<TreeState> weak = tree;
    QMetaObject::invokeMethod(
        tree->view, [weak] { report_selection(weak); }, Qt::QueuedConnection);
}

// Handles the user's expansion. The new rows are in place before on_expand runs, and placement is
// asked for afterwards, when the callback may have added content. The caller must hold a shared
// pointer, as on_row_event does, because `tree` is still used after the callback.
void user_toggles(TreeState& tree, std::uint64_t id) {
    const TreeModel::Node* node = tree.model.node(id);
    if (node == nullptr || tree.updating) return;
    const bool expanded = !node->expanded;
    tree.model.set_expanded(id, expanded);
    reload_rows(tree);
    if (tree.on_expand != nullptr) {
        const VuroCtx ctx = tree.ctx;
        auto callback = tree.on_expand;
        run_callback("tree expand callback", [&] { callback(ctx, id, expanded ? 1 : 0); });
    }
    request_layout(tree);
}

std::shared_ptr<TreeState> tree_of_list(VuroXamlHandle list) { return tree_of(list); }

// Mounts each realised row's canvas in its cell, then asks for placement.
void on_sync(VuroXamlHandle list) {
    auto tree = tree_of_list(list);
    if (!tree) return;
    // The first call has no buffer and only asks for the number of cells; the second fills the
    // vector.
    const std::int32_t count = vuro_winui_list_cells(list, nullptr, 0);
    std::vector<VuroListCellInfo> cells(static_cast<std::size_t>(count));
    vuro_winui_list_cells(list, cells.data(), count);
    for (const VuroListCellInfo& cell : cells) {
        if (cell.row < 0 || static_cast<std::size_t>(cell.row) >= tree->rows.size()) continue;
        const TreeModel::Node& node = tree->model.at(tree->rows[static_cast<std::size_t>(cell.row)]);
        QWidget* host = widget_of(cell.cell);
        QWidget* canvas = canvas_of(*tree, node.id);
        for (QWidget* other : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A reused cell may still hold the canvas of its former row. It is detached and not
            // deleted, because the canvases map keeps it for the time its row is shown again.
            if (other != canvas) other->setParent(nullptr);
        }
        if (canvas != nullptr && canvas->parentWidget() != host) {
            canvas->setParent(host);
            // setParent hides a widget, so a newly mounted canvas has to be shown again.
            canvas->show();
        }
        // The left edge is 24 pixels for each level: depth 2 gives x = 48, and content_width sets
        // the width from the cell's width and the same depth.
        const std::int32_t depth = tree->model.shown_depth(node.id).value_or(1);
        if (canvas != nullptr)
            canvas->setGeometry(static_cast<int>(indent_step * depth), 0,
                                static_cast<int>(TreeModel::content_width(cell.width, depth)),
                                static_cast<int>(tree->row_height));
        vuro_winui_list_bind_cell(list, cell.cell, cell.token, cell.width, tree->row_height);
    }
    request_layout(*tree);
}

// Interprets the list's event code: 16 selects all, 4 toggles the expansion, and in 0 to 3 the
// lowest bit asks to add or remove one row. Other codes are ignored. 16 is handled before the row
// check because it uses no row.
void on_row_event(VuroXamlHandle list, std::int32_t row, std::int32_t flags) {
    auto tree = tree_of_list(list);
    if (!tree) return;
    if (flags == 16) {
        if (!tree->multiple) return;
        std::vector<std::uint64_t> all;
        // Takes only the rows now shown; nodes in collapsed branches are not included.
        for (std::int32_t index : tree->rows) all.push_back(tree->model.at(index).id);
        return user_selects(tree, std::move(all));
    }
    if (row < 0 || static_cast<std::size_t>(row) >= tree->rows.size()) return;
    const std::uint64_t id = tree->model.at(tree->rows[static_cast<std::size_t>(row)]).id;
    if (flags == 4) return user_toggles(*tree, id);
    if (flags > 3) return;
    std::vector<std::uint64_t> ids;
    if (tree->multiple && (flags & 1) != 0) {
        // Builds on the pending request if there is one. Adding A and then B before the report has
        // run gives both; starting from the accepted selection would lose A.
        ids = tree->report_pending ? tree->requested : tree->selection;
        const auto at = std::find(ids.begin(), ids.end(), id);
        if (at != ids.end()) {
            ids.erase(at);
        } else {
            ids.push_back(id);
        }
    } else {
        ids.push_back(id);
    }
    user_selects(tree, std::move(ids));
}

}  // namespace

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

VuroXamlHandle vuro_xaml_tree_new(VuroCtx ctx, double row_height, double indent, int32_t selectable, int32_t multiple,
                                  VuroTreeExpandCallback on_expand, VuroTreeSelectCallback on_select,
                                  VuroTreeLayoutCallback on_layout) {
    (void)indent;
    return entry<VuroXamlHandle>("vuro_xaml_tree_new", nullptr, [&]() -> VuroXamlHandle {
        // Zero, a negative height or NaN falls back to 36, and list and cells use the same value.
        const double height = row_height > 0 ? row_height : 36.0;
        VuroXamlHandle handle =
            vuro_winui_list_new(height, selectable, 1, 0, &on_sync, &on_row_event, nullptr, nullptr, nullptr, nullptr);
        if (handle == nullptr) return nullptr;
        auto tree = std::make_shared<TreeState>();
        tree->handle = handle;
        tree->view = widget_of(handle);
        tree->ctx = ctx;
        tree->row_height = height;
        tree->selectable = selectable != 0;
        tree->multiple = multiple != 0;
        tree->on_expand = on_expand;
        tree->on_select = on_select;
        tree->on_layout = on_layout;
        tree->view->setAccessibleName(QStringLiteral("Tree"));
        set_accessible_role(tree->view, tree_role);
        // on_sync and on_row_event find the tree through this registry, so an event that comes
        // before this line is ignored.
        trees()[handle] = tree;
        // The state and its canvases go with the widget when the tree is never freed.
        QObject::connect(tree->view, &QObject::destroyed, [handle] { trees().erase(handle); });
        return handle;
    });
}

// Starts a batch: call this, then vuro_xaml_tree_add_node for each node, then
// vuro_xaml_tree_end_update, which shows the result.
void vuro_xaml_tree_begin_update(VuroXamlHandle handle) {
    entry_void("vuro_xaml_tree_begin_update", [&] {
        auto tree = tree_of(handle);
        if (!tree) return;
        tree->updating = true;
        tree->model.begin();
    });
}

void vuro_xaml_tree_add_node(VuroXamlHandle handle, uint64_t id, uint64_t parent, int32_t has_parent, const char* title,
                             int32_t has_unrealized_children, int32_t unselectable, int32_t expanded) {
    entry_void("vuro_xaml_tree_add_node", [&] {
        auto tree = tree_of(handle);
        if (!tree) return;
        const std::string name = title == nullptr ? "" : title;
        tree->model.add(id, parent, has_parent != 0, name, has_unrealized_children != 0, unselectable != 0,
                        expanded != 0);
        // An id that was added before gets its old canvas back with its content; only a new id
        // gets a new one. The accessible name is renewed in both cases, and a null title becomes
        // an empty name.
        auto& canvas = tree->canvases[id];
        if (!canvas) canvas = element_ref(new CanvasWidget());
        canvas->widget()->setAccessibleName(shell_utf8_to_qstring(name.c_str()));
    });
}

void vuro_xaml_tree_end_update(VuroXamlHandle handle) {
    entry_void("vuro_xaml_tree_end_update", [&] {
        auto tree = tree_of(handle);
        if (!tree) return;
        reload_rows(*tree);
        // Cleared only after the reload, so a row event that arrives during it cannot change the
        // selection or the expansion.
        tree->updating = false;
        request_layout(*tree);
    });
}

// Gives a handle to the node's content canvas. The canvas is made by vuro_xaml_tree_add_node, so
// the id must have been added first; otherwise the result is null.
VuroXamlHandle vuro_xaml_tree_create_node(VuroXamlHandle handle, uint64_t id) {
    return entry<VuroXamlHandle>("vuro_xaml_tree_create_node", nullptr, [&]() -> VuroXamlHandle {
        auto tree = tree_of(handle);
        QWidget* canvas = tree ? canvas_of(*tree, id) : nullptr;
        return canvas == nullptr ? nullptr : new_handle(canvas);
    });
}

// Returns 1 only for a node that is shown at present and has a canvas. It also sets the canvas to
// the row's content width, keeping its height, so content can be laid out before on_sync mounts
// it. For a node that is not shown, `width` is left untouched.
int32_t vuro_xaml_tree_has_node(VuroXamlHandle handle, uint64_t id, double* width) {
    return entry<int32_t>("vuro_xaml_tree_has_node", 0, [&] {
        auto tree = tree_of(handle);
        if (!tree) return 0;
        const auto depth = tree->model.shown_depth(id);
        if (!depth) return 0;
        const double view_width = tree->view != nullptr ? tree->view->width() : 0;
        const double content = TreeModel::content_width(view_width, *depth);
        if (width != nullptr) *width = content;
        QWidget* canvas = canvas_of(*tree, id);
        if (canvas == nullptr) return 0;
        canvas->resize(static_cast<int>(content), canvas->height());
        return 1;
    });
}

// Expansion by the program: unlike user_toggles it does not call on_expand. If the model reports
// no success, neither rows nor layout are touched.
void vuro_xaml_tree_expand(VuroXamlHandle handle, uint64_t id, int32_t expanded) {
    entry_void("vuro_xaml_tree_expand", [&] {
        auto tree = tree_of(handle);
        if (!tree || !tree->model.set_expanded(id, expanded != 0)) return;
        reload_rows(*tree);
        request_layout(*tree);
    });
}

void vuro_xaml_tree_select(VuroXamlHandle handle, const uint64_t* ids, int32_t count) {
    entry_void("vuro_xaml_tree_select", [&] {
        auto tree = tree_of(handle);
        if (!tree) return;
        tree->selection = tree->model.filter_selection(ids, count);
        // `requested` follows as well, so that a report still in the queue cannot bring back what
        // the user chose before this call.
        tree->requested = tree->selection;
        mark_selection(*tree);
    });
}

void vuro_xaml_tree_reveal(VuroXamlHandle handle, uint64_t id) {
    entry_void("vuro_xaml_tree_reveal", [&] {
        auto tree = tree_of(handle);
        if (!tree) return;
        // Only shown rows can be revealed; a node in a collapsed branch is not found and nothing
        // scrolls.
        for (std::size_t row = 0; row < tree->rows.size(); ++row) {
            if (tree->model.at(tree->rows[row]).id == id)
                return vuro_winui_list_reveal(handle, static_cast<int32_t>(row));
        }
    });
}

// An unknown handle is ignored, so freeing a tree whose state has already gone does nothing.
void vuro_xaml_tree_free(VuroXamlHandle handle) {
    entry_void("vuro_xaml_tree_free", [&] {
        auto found = trees().find(handle);
        if (found == trees().end()) return;
        vuro_winui_list_destroy(handle);
        // Canvases mounted in cells would live as long as the list: let them go now.
        for (auto& [id, canvas] : found->second->canvases) {
            if (QWidget* widget = canvas->widget()) widget->setParent(nullptr);
        }
        trees().erase(found);
    });
}

}  // extern "C"
