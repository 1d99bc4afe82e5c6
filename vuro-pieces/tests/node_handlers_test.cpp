// Handler bodies of the basic pieces and where links lead.
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/core/link_open.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {
namespace node_handlers_test {
namespace {

using ::testing::ElementsAre;
using testing::Leaf;
using testing::PiecesTest;

// Records both ways a link can leave: paths collects what the app's own navigation is asked to
// open, and opened() reads the URLs the backend was told to open.
class NodeHandlersTest : public PiecesTest {
protected:
    NodeHandlersTest() {
        with_owner(owner, [this] {
            app_nav_on_open_path([this](std::string_view path) {
                paths.emplace_back(path);
                // Returning true reports the path as handled.
                return true;
            });
        });
    }
    void post(NodeId node, PieceEvent event) { tree_post_node_event(node.pack(), std::move(event)); }
    std::vector<std::string> opened() const { return fake->calls_of("tk_open_url"); }

    std::vector<std::string> paths;
};

TEST_F(NodeHandlersTest, LinkTargetsGoInsideOnlyWithAHashAndOutsideOnlyToWebAndMail) {
    struct Case {
        std::string target;
        std::vector<std::string> paths;
        std::vector<std::string> opened;
    };
    // A leading "#" is stripped and the rest goes inside, so "#" alone opens the empty path. Web
    // and mail targets go to the backend. An empty target, another scheme or a bare host name
    // reaches neither list.
    const std::vector<Case> cases = {
        {"#settings/general", {"settings/general"}, {}},
        {"#", {""}, {}},
        {"https://example.com/a", {}, {"tk_open_url(https://example.com/a)"}},
        {"HTTP://example.com", {}, {"tk_open_url(http://example.com/)"}},  // handed on as parsed
        {"mailto:a@example.com", {}, {"tk_open_url(mailto:a@example.com)"}},
        {"", {}, {}},
        {"javascript:alert(1)", {}, {}},
        {"file:///etc/passwd", {}, {}},
        {"example.com", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Both records build up over the test, so they are emptied before each target to keep one
        // case's result out of the next.
        paths.clear();
        fake->clear_calls();
        // Each target gets a new node, so a tap runs only the handler installed for that case.
        const NodeId link = mount(Leaf{});
        with_owner(owner, [&] { install_link_tap(link, c.target); });
        post(link, PieceEvent::Tap{});
        EXPECT_EQ(paths, c.paths);
        EXPECT_EQ(opened(), c.opened);
    }
}

TEST_F(NodeHandlersTest, LabelLinksGoToTheLabelsCallableWhenItHasOne) {
    const NodeId routed = mount(Leaf{});
    const NodeId handled = mount(Leaf{});
    std::vector<std::string> seen;
    with_owner(owner, [&] {
        install_label_link(routed, std::nullopt);
        install_label_link(handled, [&](std::string_view url) { seen.emplace_back(url); });
    });
    post(routed, PieceEvent::LinkActivated{"#library"});
    // The callable receives the URL as written, with its "#", whereas the routed label's path
    // arrives without it. The paths list holding only "library" shows that the callable replaces
    // the navigation.
    post(handled, PieceEvent::LinkActivated{"#history"});
    EXPECT_THAT(paths, ElementsAre("library"));
    EXPECT_THAT(seen, ElementsAre("#history"));
}

TEST_F(NodeHandlersTest, ButtonPressRunsOnlyWhileEnabledAndWhileItsOwnerLives) {
    // This owner is separate from the one holding the button and the enabled signal, so it can be
    // disposed while both of them live on.
    const OwnerKey piece_owner = with_owner(owner, [] { return reactive_owner_new(); });
    const auto enabled = with_owner(owner, [] { return signal_new(false); });
    int presses = 0;
    const NodeId button = mount(Leaf{});
    with_owner(piece_owner, [&] {
        // The flag is passed as a function and read at each press. Setting the signal to true is
        // therefore enough for the next press to count, without installing the handler again.
        install_button_press(
            button, [&] { ++presses; }, FlagFn([enabled] { return enabled.get(); }));
    });
    post(button, PieceEvent::Pressed{});
    EXPECT_EQ(presses, 0);
    enabled.set(true);
    post(button, PieceEvent::Pressed{});
    // A tap is a different event from a press and must not add to the count.
    post(button, PieceEvent::Tap{});
    EXPECT_EQ(presses, 1);
    reactive_owner_dispose(piece_owner);
    // The node is still mounted and enabled is still true here, so the disposed owner is what
    // keeps the press from running.
    post(button, PieceEvent::Pressed{});
    EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace node_handlers_test
}  // namespace vuro::pieces
