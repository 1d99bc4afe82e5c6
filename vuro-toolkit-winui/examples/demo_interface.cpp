/*
 * Builds a small interface as a tree of nodes over the native backend and changes it when the
 * button is pressed. demo_build installs the tree host, creates the nodes under one column and
 * keeps their ids in g_nodes, which on_press and demo_nodes read later. A press goes from the
 * backend's event sink into the tree, then to the handler attached to the button, which calls
 * on_press to update the label and banner. demo_take_down ends the sequence by emptying and
 * uninstalling the tree.
 */
#include "demo_interface.hpp"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "vuro/core/container_layouts.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/node_event_handler.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/stack_layout.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/toolkit/list_binding.hpp"
#include "vuro/toolkit/native_props.hpp"
#include "vuro/toolkit/window_registry.hpp"
#include "vuro/toolkit/xaml_backend.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro::demo {
namespace {

// demo_take_down does not reset these ids, so after it they refer to a tree that is no longer
// installed.
DemoNodes g_nodes;

Color color_of(std::uint32_t argb) {
    const auto channel = [&](int shift) { return double((argb >> shift) & 0xFF) / 255.0; };
    return {channel(16), channel(8), channel(0), channel(24)};
}

// The new node has no parent yet; the caller has to append it. Without a layout it gets a leaf
// layout of its own.
NodeId make(TreeHost& tree, std::string_view kind, AnyBox props, SharedLayout layout = nullptr) {
    if (!layout) layout = std::make_shared<NativeLeafLayout>();
    return tree.create_node(kind, props, std::move(layout), {}, true, false, reactive_root_owner());
}

// The label of each cell; a label still here when the list goes is freed with it.
struct CellLabels : std::unordered_map<std::uint64_t, VuroXamlHandle> {
    CellLabels() = default;
    // A copy would hold the same handles and destroy each of them a second time.
    CellLabels(const CellLabels&) = delete;
    CellLabels& operator=(const CellLabels&) = delete;
    ~CellLabels() {
        for (const auto& [cell, label] : *this) vuro_xaml_destroy(label);
    }
};

// Each row shows a label in its cell; a recycled cell gets the new row's text.
ListSource rows_source() {
    // The three callbacks that use the map share ownership of it, so it lives until the last of
    // them is gone.
    auto labels = std::make_shared<CellLabels>();
    ListSource source;
    source.row_count = [] { return kRows.size(); };
    source.row_key = [](std::uint64_t row) { return row; };
    source.cell_height = [](std::uint64_t) { return 32.0; };
    source.bind_cell = [labels](std::uint64_t row, std::uint64_t cell) {
        // A first-seen cell gets a null entry that is filled just below; a known cell keeps its
        // label and changes only the text. The row must be below row_count, as kRows is indexed
        // unchecked.
        auto [it, fresh] = labels->try_emplace(cell, nullptr);
        if (fresh) {
            it->second = vuro_xaml_label_new(kRows[row], 0);
            vuro_xaml_add_child(reinterpret_cast<VuroXamlHandle>(cell), it->second);
        } else {
            vuro_xaml_label_set_text(it->second, kRows[row]);
        }
    };
    source.set_cell_width = [labels](std::uint64_t cell, double width) {
        if (auto it = labels->find(cell); it != labels->end()) {
            // Leaves 8 on each side: a cell 360 wide gets a label 344 wide.
            vuro_xaml_set_frame(it->second, 8, 6, static_cast<std::int32_t>(width) - 16, 20);
        }
    };
    source.release_cell = [labels](std::uint64_t cell) {
        if (auto it = labels->find(cell); it != labels->end()) {
            vuro_xaml_destroy(it->second);
            // Without the erase, the map's destructor would destroy this label again.
            labels->erase(it);
        }
    };
    return source;
}

void on_press() {
    // Lives as long as the program, so another demo_build does not restart the count.
    static int presses = 0;
    ++presses;
    with_tree([&](TreeHost& tree) {
        tree.update_props(g_nodes.label,
                          AnyBox(LabelUpdate{LabelUpdate::Text{"Pressed " + std::to_string(presses) + " times"}}),
                          true);
        tree.update_props(g_nodes.banner, AnyBox(ContainerBackground{1, color_of(kBannerAfter)}), false);
        tree.layout_pass();
    });
}

}  // namespace

DemoNodes demo_build(VuroXamlHandle root, double width, double height) {
    auto backend = std::make_unique<XamlBackend>();
    // The sink is set while the backend is still held here; the next statement moves it into the
    // host.
    backend->tk_set_event_sink(
        [](std::uint64_t node, PieceEvent event) { tree_post_node_event(node, std::move(event)); });
    tree_install(std::make_unique<NativeTreeHost>(std::move(backend), root, width, height));

    with_tree([&](TreeHost& tree) {
        const NodeId main = tree.root_node();
        const NodeId column = make(tree, "vuro.container", AnyBox(ContainerProps{}),
                                   std::make_shared<StackLayout>(8, StackAlignment::Start, StackAxis::Vertical));
        g_nodes.banner = make(tree, "vuro.container", AnyBox(ContainerProps{1, color_of(kBannerBefore)}),
                              std::make_shared<FrameLayout>(width, kBannerHeight));
        g_nodes.label =
            make(tree, "vuro.label", AnyBox(LabelProps{"Not pressed yet", LabelStyle{3, 0, "", 0, 0, 255}}));
        g_nodes.button = make(tree, "vuro.button", AnyBox(ButtonProps{"Press me", 1, 0}));
        g_nodes.field = make(tree, "vuro.text_field", AnyBox(TextFieldProps{"", "Type here", 1}));
        ListBindingProps list_props;
        list_props.row_height = ListRowHeight::Fixed;
        // Matches the 32 that rows_source returns as cell height; change both together.
        list_props.fixed_height = 32;
        list_props.flags[1] = 1;
        g_nodes.list = make(tree, "vuro.list", AnyBox(list_props), std::make_shared<FrameLayout>(width, 120));
        tree.append_child(main, column);
        // This order is the order in the column, so the banner comes first.
        for (NodeId child : {g_nodes.banner, g_nodes.label, g_nodes.button, g_nodes.field, g_nodes.list}) {
            tree.append_child(column, child);
        }
        auto& host = dynamic_cast<NativeTreeHost&>(tree);
        host.backend().tk_list_setup(host.node(g_nodes.list)->native_handle, AnyBox(rows_source()));
        tree.set_main_root_size(width, height);
        tree.layout_pass();
    });
    with_owner(reactive_root_owner(), [] {
        tree_attach_event_handler(g_nodes.button, [](const PieceEvent& event) {
            // Other events on the button are ignored.
            if (event.get<PieceEvent::Pressed>()) on_press();
        });
    });
    return g_nodes;
}

const DemoNodes& demo_nodes() { return g_nodes; }

void demo_take_down() {
    // A second call ends here, as does one after a run that never built the interface.
    if (!tree_is_installed()) return;
    with_tree([](TreeHost& tree) {
        if (const std::optional<NodeId> column = tree.first_child(tree.root_node())) tree.remove_node(*column);
        tree.layout_pass();  // the pass releases what the removal let go
    });
    tree_install(nullptr);
    tk_main_root_free();
}

}  // namespace vuro::demo
