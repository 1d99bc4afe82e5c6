// Menus drawn by the pieces: rows, the popover's placement, context menus
// that open it and run their handlers, and the menu button.
#include <optional>
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/pieces/menus/menu_button.hpp"
#include "vuro/pieces/menus/menu_popover.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"

namespace vuro::pieces {
namespace menu_popover_test {
namespace {

using testing::Leaf;
using testing::PiecesTest;

class MenuPopoverTest : public PiecesTest {
protected:
    // Drains before returning, so a popover opened by the request is in the tree when row() looks
    // for it.
    void request(NodeId node, double x = 10, double y = 20) {
        tree_post_node_event(node.pack(), PieceEvent{PieceEvent::ContextMenuRequest{1, 2, x, y}});
        reactive_drain();
    }
    void tap(NodeId node) {
        tree_post_node_event(node.pack(), PieceEvent{PieceEvent::Tap{1, 1}});
        reactive_drain();
    }
    // Looks in the whole tree for the command row with this number. An empty result is how the
    // tests tell that no popover shows that row.
    std::optional<NodeId> row(std::uint64_t n) const {
        return tree_find_element(tree_element_id_keyed_u64(kMenuItemId, n).text);
    }
};

// Lays out children of fixed sizes and records where they are placed.
class RecordingContext final : public LayoutContext {
public:
    // Fill in before placing: a child with no entry measures as a default Size, because operator[]
    // inserts one.
    std::map<NodeId, Size> sizes;
    // Holds the last rectangle given to each child. Both place functions write here, so a check
    // cannot tell which one the layout used.
    std::map<NodeId, Rect> placed;
    Size measure(NodeId child, ProposedSize) override { return sizes[child]; }
    void place(NodeId child, Rect rect) override { placed[child] = rect; }
    void place_unmirrored(NodeId child, Rect rect) override { placed[child] = rect; }
    // This and the overrides below give neutral answers, enough for a layout that only measures
    // and places.
    LayoutParams layout_params(NodeId) override { return {}; }
    std::vector<NodeId> children(NodeId) override { return {}; }
    Size measure_native(ProposedSize) override { return {}; }
    std::optional<double> baseline(NodeId, double, double) override { return std::nullopt; }
    void set_content_size(double, double) override {}
    double scrollbar_inset(std::uint8_t) override { return 0; }
    void report_overflow(double, double) override {}
};

// Numbers are given to commands alone, in reading order and through submenus. The five rows are A,
// the separator, the heading More, B and C, and the numbers 0, 1 and 2 go to A, B and C, which
// leaves the counter at 3.
TEST_F(MenuPopoverTest, RowsNumberCommandsAcrossSubmenusAndOnlyEnabledOnesTap) {
    int a_ran = 0;
    int b_ran = 0;
    PieceMenuItem a = piece_menu_item("A", [&] { a_ran += 1; });
    a.checked = PieceFlag(true);
    const auto items = with_owner(owner, [&] {
        return piece_menu_items_to_model_default({a, piece_menu_separator(),
                                                  piece_submenu("More", {piece_menu_item("B", [&] { b_ran += 1; })}),
                                                  piece_menu_item("C", {})});
    });
    BoxedPieces rows;
    // Passed by reference so that the numbering carries on through the nested items instead of
    // starting again.
    std::uint64_t counter = 0;
    // Starts as an open popup, so that a tap on a row has something to close.
    const OpenPopup dismiss = signal(std::optional<std::string>("menu"));
    piece_menu_rows_render(items, 0, counter, dismiss, rows);
    EXPECT_EQ(rows.size(), 5u);
    EXPECT_EQ(counter, 3u);
    mount(VerticalStack<BoxedPieces>{std::move(rows), 0, StackAlignment::Start});

    ASSERT_TRUE(row(0) && row(1) && row(2));
    // The keyed id sits on the row's outer node, so this follows first children down to the node
    // that holds the text.
    auto label_text = [&](NodeId id) {
        NodeId at = id;
        while (!children(at).empty()) at = children(at).front();
        return node(at).text;
    };
    EXPECT_EQ(label_text(*row(0)), "\u2713\u2002A");
    EXPECT_EQ(label_text(*row(1)), "B");
    tap(*row(1));
    EXPECT_EQ(b_ran, 1);
    EXPECT_EQ(dismiss.get_untracked(), std::nullopt) << "a chosen row closes the popover";
    tap(*row(2));  // no action: no handler
    EXPECT_EQ(a_ran, 0);
}

// In the 1000 by 800 layer, a panel 220 wide asked for at x 900 would end at 1120, so it moves
// back to 1000 - 220 = 780. Its bottom is 700 + 100 = 800, which just fits, so y stays.
TEST_F(MenuPopoverTest, ThePanelStaysInsideTheLayerWhenItFits) {
    RecordingContext cx;
    const NodeId backdrop{1, 1};
    const NodeId panel{2, 1};
    cx.sizes[panel] = {220, 100};
    MenuPopoverLayout(900, 700).place(cx, {backdrop, panel}, {0, 0, 1000, 800});
    EXPECT_EQ(cx.placed[backdrop], (Rect{0, 0, 1000, 800}));
    EXPECT_EQ(cx.placed[panel], (Rect{780, 700, 220, 100}));
    MenuPopoverLayout(50, 60).place(cx, {backdrop, panel}, {0, 0, 100, 80});
    EXPECT_EQ(cx.placed[panel], (Rect{0, 0, 220, 100})) << "a panel larger than the layer sits at 0";
    // For a layer of 1 by 1 the asked position is used as it is, without the clamping seen above.
    MenuPopoverLayout(50, 60).place(cx, {backdrop, panel}, {0, 0, 1, 1});
    EXPECT_EQ(cx.placed[panel], (Rect{50, 60, 220, 100}));
}

// One handler is reachable by two routes: the action registered for the native menu and the row
// drawn in the popover. Each adds one to ran, hence 1 and then 2.
TEST_F(MenuPopoverTest, AContextMenuOpensAPopoverWhoseRowRunsItsHandler) {
    int ran = 0;
    const NodeId leaf = mount(decorate(Leaf{}).padding_all(4).context_menu({piece_menu_item("Go", [&] { ran += 1; })}));
    EXPECT_EQ(kind(only_child(leaf)), "vuro.label") << "the wrapper answers the padded piece's node";
    const auto native = host->context_menu_for(leaf);
    ASSERT_TRUE(native);
    // A fixed list of items is registered as a ready vector. The menu button below registers a
    // provider instead, which is asked each time.
    const auto& entries = *std::get<std::shared_ptr<const std::vector<MenuItem>>>(native->value);
    app_menu_action_invoke(std::get<MenuItem::Command>(entries.at(0).value).action);
    EXPECT_EQ(ran, 1) << "the native menu's action runs the handler";

    // Mounting alone builds no popover rows; they appear with the request.
    EXPECT_FALSE(row(0));
    request(leaf);
    ASSERT_TRUE(row(0)) << "the popover shows the menu";
    tap(*row(0));
    EXPECT_EQ(ran, 2);
}

// Signals made while the menu function runs belong to that request. They stay readable while its
// menu is the current one and are disposed when the next request replaces it.
TEST_F(MenuPopoverTest, AMenuFunctionRunsUnderAFreshOwnerPerRequest) {
    std::vector<Signal<int>> made;
    const NodeId leaf = mount(decorate(Leaf{}).context_menu_fn([&] {
        made.push_back(signal_new(0));
        return PieceMenuItems{piece_menu_item("X", [] {})};
    }));
    request(leaf);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0].try_get());
    request(leaf);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_FALSE(made[0].try_get()) << "the first request's owner is gone";
    EXPECT_TRUE(made[1].try_get());
    reactive_owner_dispose(owner);
    // A new owner takes the place of the disposed one, so the fixture does not go on holding a
    // dead handle.
    owner = reactive_owner_new();
    EXPECT_FALSE(made[1].try_get()) << "the last menu goes with the piece's owner";
}

// The function is asked at each request, so an empty answer is not remembered and does not stop a
// later request from being tried.
TEST_F(MenuPopoverTest, AnEmptyMenuOpensNothing) {
    int asked = 0;
    const NodeId leaf = mount(decorate(Leaf{}).context_menu_fn([&] {
        asked += 1;
        return PieceMenuItems{};
    }));
    request(leaf);
    request(leaf);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(row(0));
}

// The native provider and the drawn popover both go through the piece's menu function. Asking the
// provider makes the first signal and the request makes the second, and the second build disposes
// what the first one made.
TEST_F(MenuPopoverTest, AMenuButtonBuildsItsMenuAtEachOpening) {
    const auto enabled = signal(true);
    std::vector<Signal<int>> made;
    MenuButtonPiece piece;
    piece.button.label = "More";
    piece.menu = SharedFn<PieceMenuItems()>([&] {
        made.push_back(signal_new(0));
        return PieceMenuItems{piece_menu_item("X", [] {})};
    });
    piece.enabled = FlagFn([enabled] { return enabled.get(); });
    const NodeId button = mount(std::move(piece));
    const auto provider = host->context_menu_for(button);
    ASSERT_TRUE(provider);
    auto& native = std::get<SharedMenuProvider>(provider->value);
    EXPECT_EQ(native->menu_items().size(), 1u);
    request(button);
    ASSERT_TRUE(row(0));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_FALSE(made[0].try_get()) << "the previous opening's owner is disposed first";
    set(enabled, false);
    // The flag is read when the provider is asked, so a provider obtained while the button was
    // enabled gives no items once it is disabled.
    EXPECT_TRUE(native->menu_items().empty());
}

}  // namespace
}  // namespace menu_popover_test
}  // namespace vuro::pieces
