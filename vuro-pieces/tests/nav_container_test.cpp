// Navigation containers: the gate page, the header that follows the gate,
// the gate's route handler, the joined form, and a row's destination view
// that is one or the other.
#include "vuro/pieces/navigation/nav_container.hpp"
#include "nav_fixture.hpp"
#include "vuro/pieces/navigation/nav_row_pieces.hpp"

namespace vuro::pieces {
namespace nav_container_test {
namespace {

// A gate whose activity lives in a signal, so the container under test reacts when a test or a
// back step changes it. The open flag is a plain bool: changing it notifies nothing and shows up
// the next time gate_open is asked.
struct SignalGate final : NavGate {
    explicit SignalGate(Signal<bool> active) : active(active) {}
    bool gate_active() override { return active.get(); }
    bool gate_open() override { return open; }
    // Records the step's flag first, then lowers the activity signal. That signal write is what
    // takes the gate page away, so a page that disappears after a back step proves the step
    // reached the gate.
    void gate_back(std::uint8_t flag) override {
        backs.push_back(flag);
        active.set(false);
    }
    Signal<bool> active;
    bool open = true;
    std::vector<std::uint8_t> backs;
};

class NavContainerTest : public testing::NavTest {
protected:
    // The signal has to exist before the gate, because SignalGate takes its own handle to it. Both
    // handles name one signal: set(active, true) in a test raises the gate, and gate_back lowers
    // the fixture's active as well.
    NavContainerTest() {
        active = signal(false);
        gate = std::make_shared<SignalGate>(active);
        gate_signal = signal(SharedNavGate(gate));
    }
    NavItemContext item() {
        NavItemContext item;
        item.title = "Library";
        // Reads the header signal, so a later set(header, ...) arrives as a new title. The text
        // differs from the plain title "Library", which lets a test tell which of the two was
        // used.
        item.title_text = PieceText::computed([this] { return header.get(); });
        item.gated_title = PieceText("Locked");
        item.gate = gate_signal;
        item.content = [] { return box_piece(testing::Leaf{"content"}); };
        item.gate_page.build = [] { return box_piece(testing::Leaf{"gate page"}); };
        item.gate_page.flag = [] { return true; };
        return item;
    }
    Signal<bool> active;
    std::shared_ptr<SignalGate> gate;
    Signal<SharedNavGate> gate_signal;
    Signal<std::string> header = signal(std::string("Bookmarks"));
};

TEST_F(NavContainerTest, TheGatePageComesAndGoesWithTheGate) {
    const NodeId nav = mount(NavContainerPiece{item()});
    ASSERT_EQ(kind(nav), "vuro.nav");
    EXPECT_EQ(children(nav).size(), 1u);
    EXPECT_EQ(labels(nav), std::vector<std::string>{"content"});
    EXPECT_TRUE(nav_updates().empty());  // the header already shows "Bookmarks"

    set(active, true);
    set(active, true);
    // Raising the gate twice adds one page, not two: the content page stays first and the gate
    // page follows it.
    ASSERT_EQ(children(nav).size(), 2u);
    EXPECT_EQ(labels(children(nav)[1]), std::vector<std::string>{"gate page"});
    EXPECT_EQ(header_titles(), std::vector<std::string>{"Locked"});
    EXPECT_TRUE(std::get<NavNodeUpdate::Header>(nav_updates().front().value).flag);
    EXPECT_EQ(titles(), std::vector<std::string>{"Locked"});
    // Empties the recorded messages, so the next take_kinds reports just what lowering the gate
    // sends.
    take_kinds();

    set(active, false);
    EXPECT_EQ(children(nav).size(), 1u);
    EXPECT_EQ(take_kinds(), (std::vector<std::size_t>{1, 2}));  // popped, then the header back
    set(header, std::string("History"));
    // With the gate down the title follows the header signal again. The earlier messages were
    // taken, so "History" is the one title left in the list.
    EXPECT_EQ(titles(), std::vector<std::string>{"History"});

    // The platform leaves the gate page itself: no PagePopped for it.
    set(active, true);
    take_kinds();
    post(nav, PieceEvent::DismissRequest{1});
    // The dismissal lowers the gate's signal through gate_back. The drain lets the reactive work
    // that follows from it run before the page count is read.
    reactive_drain();
    EXPECT_EQ(gate->backs, std::vector<std::uint8_t>{0});
    EXPECT_EQ(children(nav).size(), 1u);
    EXPECT_EQ(take_kinds(), (std::vector<std::size_t>{2}));
}

TEST_F(NavContainerTest, BackAndTheEmptyPathGoToTheGateOnlyWhileItIsOpen) {
    mount(NavContainerPiece{item()});
    set(active, true);
    // While closed the gate refuses even the empty path, although its activity is true. Once open
    // it still refuses "elsewhere", as a gate has no routes of its own to go to.
    gate->open = false;
    EXPECT_FALSE(app_nav_open_path(""));
    gate->open = true;
    EXPECT_FALSE(app_nav_open_path("elsewhere"));
    EXPECT_TRUE(app_nav_open_path(""));
    EXPECT_TRUE(app_nav_back());  // open, whatever the gate's activity says
    // Two steps were taken, the empty path and the back call. The refused paths left no entry.
    EXPECT_EQ(gate->backs, (std::vector<std::uint8_t>{0, 0}));
}

TEST_F(NavContainerTest, AJoinedContainerUsesTheEnclosingNavigation) {
    NavContext enclosing;
    // The outer node is mounted by hand under the fixture's owner, so it outlives the container's
    // owner and its cells can still be read after the teardown below.
    enclosing.nav_node = with_owner(owner, [&] {
        return app_mount_piece_node(root, "vuro.nav", AnyBox(nav_stack_props("outer")),
                                    std::make_shared<PassThroughLayout>(), {}, 1);
    });
    auto joined = item();
    joined.context = enclosing;
    // A separate owner for the container, so that it can be torn down on its own while the
    // enclosing navigation stays.
    const OwnerKey container_owner = with_owner(owner, [] { return reactive_owner_new(); });
    const NodeId content =
        with_owner(container_owner, [&] { return render_piece(NavContainerJoinedPiece{std::move(joined)}, root); });
    EXPECT_EQ(labels(content), std::vector<std::string>{"content"});

    set(active, true);
    // The enclosing node was mounted without pages, so its one child must be the gate page. The
    // content itself was rendered under root.
    ASSERT_EQ(children(enclosing.nav_node).size(), 1u);
    const NodeId gate_page = children(enclosing.nav_node).front();
    EXPECT_EQ(enclosing.back_actions->borrow()->size(), 1u);
    // Showing the page registers a back action at once, but its size entry appears only when a
    // Resized event reaches the page.
    EXPECT_EQ(enclosing.page_states->borrow()->count(gate_page), 0u);

    // Torn down while the gate page shows: its back action and size entry go
    // with it, and the gate no longer answers the back step.
    tree_post_node_event(gate_page.pack(), PieceEvent::Resized{100, 50});
    EXPECT_EQ(enclosing.page_states->borrow()->count(gate_page), 1u);
    reactive_owner_dispose(container_owner);
    EXPECT_TRUE(enclosing.back_actions->borrow()->empty());
    EXPECT_TRUE(enclosing.page_states->borrow()->empty());
    // The gate is still open here, so a back handler left behind would have answered true. Tearing
    // down is not a back step either, hence no recorded flags.
    EXPECT_FALSE(app_nav_back());
    EXPECT_TRUE(gate->backs.empty());
}

TEST_F(NavContainerTest, ARowsViewHasItsOwnNavNodeOnlyWhereAsked) {
    NavContext enclosing;
    enclosing.nav_node = with_owner(owner, [&] {
        return app_mount_piece_node(root, "vuro.nav", AnyBox(nav_stack_props("outer")),
                                    std::make_shared<PassThroughLayout>(), {}, 1);
    });
    auto row_item = item();
    row_item.context = enclosing;
    const Signal<bool> standalone = signal(true);
    // The predicate reads a signal, so the view switches between its two forms while mounted. The
    // wrapper node stays and its single child is replaced.
    const NodeId view = mount(nav_row_piece_from_context(row_item, [standalone] { return standalone.get(); }));
    ASSERT_EQ(kind(only_child(view)), "vuro.nav");
    EXPECT_EQ(labels(view), std::vector<std::string>{"content"});

    set(standalone, false);
    // The child is no longer a navigation node, yet the same content is built: the joined form
    // relies on the enclosing node for its pages.
    EXPECT_NE(kind(only_child(view)), "vuro.nav");
    EXPECT_EQ(labels(view), std::vector<std::string>{"content"});
    set(active, true);
    EXPECT_EQ(children(enclosing.nav_node).size(), 1u) << "the joined form's gate page goes to the sidebar's node";

    // The caller's context is untouched: it builds the same view again.
    set(standalone, true);
    EXPECT_EQ(kind(only_child(view)), "vuro.nav");
    EXPECT_EQ(row_item.title, "Library");
}

}  // namespace
}  // namespace nav_container_test
}  // namespace vuro::pieces
