/*
 * Checks containers whose content follows a condition or an optional value read from signals. Each
 * test mounts a container, writes signals and drains the reactive queue, since content is swapped
 * only when the effects run. Comparing node ids then tells kept content from rebuilt content,
 * because a rebuild makes a new node. Build counters and clean-up notes shared through the fixture
 * show how often content was made and that its owner ends while its nodes are still in the tree.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces::testing {
namespace content_swap_test {
namespace {

class ContentSwapTest : public PiecesTest {
protected:
    // The owner's clean-ups write into this fixture's members: it goes
    // before them, not in the base's destructor after they are gone.
    ~ContentSwapTest() override { reactive_owner_dispose(owner); }

    // A label that notes, when its owner goes, whether its node was still
    // in the tree at that moment.
    auto noting_leaf(std::string text) {
        // The returned builder counts its runs and hangs the note on the owner current during the
        // build, which ends when that content is swapped out. It captures the fixture, so it must
        // not outlive it.
        return [this, text] {
            ++builds;
            on_cleanup(reactive_current_owner(),
                       [this] { disposed_while_shown.push_back(tree_child_count(shown_in) > 0); });
            return Leaf{text};
        };
    }
    std::string shown_text(NodeId container) const {
        const auto kids = children(container);
        return kids.empty() ? "" : std::string(host->node(kids.front())->kind);
    }

    int builds = 0;
    // Set by the test after mounting, as the container does not exist before. The clean-up reads
    // it only when it runs, so it has to be set before the content goes.
    NodeId shown_in;
    std::vector<bool> disposed_while_shown;
};

TEST_F(ContentSwapTest, ConditionFlipsSwapContentAndFallback) {
    auto on = with_owner(owner, [] { return signal_new(true); });
    auto other = with_owner(owner, [] { return signal_new(0); });
    const NodeId container = mount(dynamic_container(
        [on, other] {
            (void)other.get();
            // The other signal is read just before this only so that a write to it runs the
            // condition again with the same answer.
            return on.get();
        },
        noting_leaf("yes"), [] { return Leaf{"no"}; }));
    shown_in = container;
    reactive_drain();
    ASSERT_EQ(children(container).size(), 1u);
    const NodeId first = children(container)[0];
    EXPECT_EQ(builds, 1) << "the effect's first run builds nothing";

    other.set(1);
    reactive_drain();
    EXPECT_EQ(children(container), std::vector<NodeId>{first}) << "an equal condition keeps the content";

    // Mounted straight into the container, so no content owner knows of this node. The swap has to
    // clear the container's children and not just the nodes it built.
    app_mount_leaf_node(container, "vuro.label", AnyBox(LabelProps{"stray", {}}), {}, 0);
    on.set(false);
    reactive_drain();
    // Exactly one note, and it is true: the clean-up ran once and still found children in the
    // container.
    EXPECT_EQ(disposed_while_shown, std::vector<bool>{true}) << "the owner goes before the nodes";
    ASSERT_EQ(children(container).size(), 1u) << "stray nodes are cleared too";
    EXPECT_NE(children(container)[0], first);

    on.set(true);
    reactive_drain();
    // The content was disposed and not hidden, so showing it again takes a second build.
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(children(container).size(), 1u);
}

TEST_F(ContentSwapTest, ConditionWithoutFallbackEmptiesAndDeadContainerStays) {
    auto on = with_owner(owner, [] { return signal_new(false); });
    const NodeId container = mount(dynamic_container([on] { return on.get(); }, noting_leaf("yes")));
    shown_in = container;
    EXPECT_TRUE(children(container).empty());
    on.set(true);
    reactive_drain();
    EXPECT_EQ(children(container).size(), 1u);
    on.set(false);
    reactive_drain();
    EXPECT_TRUE(children(container).empty());

    // The effect belongs to the test's owner and outlasts the container's node. The next flip must
    // find the node gone and build nothing, so the count stays at 1.
    tree_remove_node(container);
    on.set(true);
    reactive_drain();
    EXPECT_EQ(builds, 1);
}

TEST_F(ContentSwapTest, OptionalContentRebuildsOnlyOnChangedValue) {
    auto value = with_owner(owner, [] { return signal_new(std::optional<std::string>{}); });
    // Read inside the content builder and not by the source. If that read were tracked, writing
    // this signal would rebuild the content.
    auto content_only = with_owner(owner, [] { return signal_new(0); });
    std::vector<std::string> built;
    const NodeId container = mount(optional_content([value] { return value.get(); },
                                                    [&built, content_only](const std::string& text) {
                                                        built.push_back(text);
                                                        (void)content_only.get();
                                                        return Leaf{text};
                                                    }));
    reactive_drain();
    EXPECT_TRUE(children(container).empty()) << "absent at build shows nothing";

    value.set("a");
    reactive_drain();
    ASSERT_EQ(children(container).size(), 1u);
    const NodeId shown = children(container)[0];

    // One write repeats the value and the next touches only what the builder read. Neither may
    // replace the node.
    value.set("a");
    content_only.set(1);
    reactive_drain();
    EXPECT_EQ(children(container), std::vector<NodeId>{shown}) << "equal value and content reads keep the content";

    value.set("b");
    reactive_drain();
    ASSERT_EQ(children(container).size(), 1u);
    EXPECT_NE(children(container)[0], shown);

    value.set(std::nullopt);
    reactive_drain();
    EXPECT_TRUE(children(container).empty());
    // Two builds in all: the repeated "a" and the return to an absent value added none.
    EXPECT_EQ(built, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ContentSwapTest, OptionalContentPresentAtBuildShowsAtOnce) {
    const NodeId container =
        mount(optional_content([] { return std::optional<int>(3); }, [](int) { return Leaf{"three"}; }));
    // Checked before any drain, so the child was made by the mount itself. The second check shows
    // that the effect's first run adds no duplicate.
    EXPECT_EQ(children(container).size(), 1u);
    reactive_drain();
    EXPECT_EQ(children(container).size(), 1u);
}

TEST_F(ContentSwapTest, SharedTextContentRebuildsOnANewTextOfTheSameCharacters) {
    using SharedText = std::shared_ptr<const std::string>;
    auto value = with_owner(owner, [] { return signal_new(std::optional<SharedText>{}); });
    const auto first = std::make_shared<const std::string>("a");
    // Set before mounting, so the first build happens at once and counts as 1.
    value.set(first);
    int built = 0;
    mount(optional_content([value] { return value.get(); },
                           [&built](const SharedText& text) {
                               ++built;
                               return Leaf{*text};
                           }));
    value.set(first);
    reactive_drain();
    EXPECT_EQ(built, 1) << "the same shared text";
    // A new allocation with equal characters. Shared pointers compare by address, so this is a
    // changed value although the text reads the same.
    value.set(std::make_shared<const std::string>("a"));
    reactive_drain();
    EXPECT_EQ(built, 2) << "shared texts compare by identity";
}

}  // namespace
}  // namespace content_swap_test
}  // namespace vuro::pieces::testing
