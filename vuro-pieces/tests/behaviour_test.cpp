// Identity and behaviour modifiers on the piece's node: ids, semantics,
// handlers under the build's owner, focus requests, drag and drop guards.
#include <optional>
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/core/link_open.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/navigation.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/spec/key_capture.hpp"

namespace vuro::pieces {
namespace behaviour_test {
namespace {

using ::testing::ElementsAre;
using testing::Leaf;
using testing::PiecesTest;

constexpr ElementIdDeclaration kRow{"row"};

class BehaviourTest : public PiecesTest {
protected:
    void post(NodeId node, PieceEvent event) { tree_post_node_event(node.pack(), std::move(event)); }
    std::size_t semantics_calls() const { return fake->calls_of("tk_apply_semantics").size(); }
};

TEST_F(BehaviourTest, ARouteTakesTheSystemBackWhileItsConditionHoldsAndGoesWithItsOwner) {
    const auto open = signal(false);
    int backs = 0;
    // The route gets an owner of its own, so it can end while the condition signal and the test's
    // tree live on.
    const OwnerKey page = with_owner(owner, [] { return reactive_owner_new(); });
    const NodeId leaf = with_owner(page, [&] {
        return render_piece(decorate(Leaf{}).route([open] { return open.get(); }, [&] { ++backs; }), root);
    });
    EXPECT_EQ(kind(leaf), "vuro.label") << "a route makes no node of its own";
    // Bound by reference, so each later check reads the current flag and not a copy taken before
    // the route opened.
    const bool& told = tree_core_state().navigation.back_enabled;
    EXPECT_FALSE(app_nav_dispatch_system_back());
    EXPECT_FALSE(told);
    set(open, true);
    EXPECT_TRUE(told) << "the platform hears of the change without waiting for a turn";
    EXPECT_TRUE(app_nav_dispatch_system_back());
    EXPECT_EQ(backs, 1);
    // The condition still holds at this point, so it is the end of the owner alone that withdraws
    // the route and clears the platform's flag.
    reactive_owner_dispose(page);
    EXPECT_FALSE(app_nav_dispatch_system_back());
    EXPECT_FALSE(told);
    EXPECT_EQ(backs, 1);
}

TEST_F(BehaviourTest, KeyedIdFollowsItsKey) {
    const auto key = signal(std::string("a b"));
    // Padding puts a node around the label, and only_child steps through it. The id lands on the
    // label itself even though keyed_id is applied after the padding.
    const NodeId leaf = only_child(mount(decorate(Leaf{}).padding_all(2).keyed_id(key, kRow)));
    // The id is the declared name, a colon and the key with its space percent-encoded, so "row"
    // and "a b" give "row:a%20b".
    EXPECT_EQ(node(leaf).element_id, "row:a%20b");
    set(key, std::string("c"));
    EXPECT_EQ(node(leaf).element_id, "row:c");
}

TEST_F(BehaviourTest, SemanticsSetsOnePatchAndKeepsComputedTextsCurrent) {
    const auto hint = signal(std::string("first"));
    const NodeId leaf = mount(decorate(Leaf{}).semantics([hint] {
        SemanticsSpec spec;
        spec.patch.role = 1;
        spec.label = "Close";
        // Only the hint reads a signal; role and label are fixed values in the same spec. This
        // lets the test tell an update of one field from a rewrite of all.
        spec.hint = PieceText::computed([hint] { return hint.get(); });
        return spec;
    }));
    EXPECT_EQ(node(leaf).semantics.role, 1);
    EXPECT_EQ(node(leaf).semantics.label, "Close");
    EXPECT_EQ(node(leaf).semantics.hint, "first");
    // Counted after the build, so the check below sees only what the write of an equal text
    // causes, which is no further native call.
    const std::size_t calls = semantics_calls();
    set(hint, std::string("first"));
    EXPECT_EQ(semantics_calls(), calls);
    set(hint, std::string("second"));
    // A changed hint must not wipe its neighbours: the label and role set at build have to survive
    // the second application.
    EXPECT_EQ(node(leaf).semantics.hint, "second");
    EXPECT_EQ(node(leaf).semantics.label, "Close");
    EXPECT_EQ(node(leaf).semantics.role, 1);
}

TEST_F(BehaviourTest, ComputedTriStateIsKeptCurrent) {
    const auto selected = signal(false);
    const NodeId leaf = mount(decorate(Leaf{}).semantics([selected] {
        SemanticsSpec spec;
        // The flag is turned into a number for the node: false reads as 0 and true as 1.
        spec.tri_state = FlagFn([selected] { return selected.get(); });
        return spec;
    }));
    EXPECT_EQ(node(leaf).semantics.tri_state, 0);
    set(selected, true);
    EXPECT_EQ(node(leaf).semantics.tri_state, 1);
}

TEST_F(BehaviourTest, HandlersRunUnderTheBuildOwnerAndStopWithIt) {
    // A separate owner for the piece lets the test dispose the handlers while the signal, which
    // lives outside that owner, stays readable.
    const OwnerKey piece_owner = with_owner(owner, [] { return reactive_owner_new(); });
    std::vector<bool> under_owner;
    std::vector<std::uint8_t> phases;
    std::vector<std::string> keys;
    const auto hovered = signal(true);
    const NodeId leaf = with_owner(piece_owner, [&] {
        return render_piece(decorate(Leaf{})
                                .on_tap([&] { under_owner.push_back(reactive_current_owner() == piece_owner); })
                                .on_hover([&, hovered](const PieceEvent::Hover& hover) {
                                    phases.push_back(hover.phase);
                                    // The signal starts as true, so the posted phase 2 makes a
                                    // visible change when it writes false.
                                    hovered.set(hover.phase != 2);
                                })
                                .on_key([&](std::string_view name) { keys.emplace_back(name); }),
                            root);
    });
    // Adding a key handler also enters the node, under its packed id, among those that capture
    // keys.
    EXPECT_TRUE(spec_key_capture_contains(leaf.pack()));
    post(leaf, PieceEvent::Tap{1, 2});
    post(leaf, PieceEvent::Hover{0, 0, 2});
    post(leaf, PieceEvent::Key{"Escape", std::nullopt, 0});
    EXPECT_THAT(under_owner, ElementsAre(true));
    EXPECT_THAT(phases, ElementsAre(2));
    EXPECT_FALSE(hovered.get_untracked());
    EXPECT_THAT(keys, ElementsAre("Escape"));

    // The handlers hold references to the vectors above. Once their owner is gone a tap must not
    // reach them, so the count stays at 1.
    reactive_owner_dispose(piece_owner);
    post(leaf, PieceEvent::Tap{1, 2});
    EXPECT_EQ(under_owner.size(), 1u);
}

TEST_F(BehaviourTest, FocusRequestsArePostedOnlyForChangesTheNativeSideHasNotReported) {
    const auto focused = signal(false);
    const NodeId field = mount(decorate(Leaf{}).focused(focused));
    run_posted();
    // The signal's first value, false, already matches an unfocused field, so building asks the
    // native side for nothing.
    EXPECT_TRUE(fake->calls_of("tk_set_focused").empty());

    set(focused, true);
    run_posted();
    EXPECT_EQ(fake->calls_of("tk_set_focused").size(), 1u);

    // The native side reports focus; asking for it again posts nothing.
    post(field, PieceEvent::FocusChanged{true});
    set(focused, true);
    EXPECT_EQ(posted_count(), 0u);

    // Asked to take the focus back while its loss is still on its way, the
    // field ends with the focus.
    set(focused, false);
    set(focused, true);
    // Both writes are queued because each differs from the one before it. Dropping the second as
    // equal to the reported focus would leave the field without it.
    EXPECT_EQ(posted_count(), 2u);
    run_posted();
    const auto calls = fake->calls_of("tk_set_focused");
    ASSERT_EQ(calls.size(), 3u);
    // One call came from the first request and two from the queued pair, which makes three. The
    // first call asked for focus, so an equal last call means the field ends focused.
    EXPECT_EQ(calls.back(), calls.front());
}

TEST_F(BehaviourTest, TweakAndWrappedIdMarkTheNode) {
    std::optional<NodeId> tweaked;
    const NodeId leaf = mount(decorate(Leaf{})
                                  .tweak([&](NodeId node) { tweaked = node; })
                                  .wrap_with(ElementIdWrapModifier{"menu_item:copy"}));
    // Neither tweak nor the wrapped id makes a node: the node handed to the callback is the very
    // one that mount returned.
    EXPECT_EQ(tweaked, leaf);
    EXPECT_TRUE(node(leaf).tweaked);
    EXPECT_EQ(node(leaf).element_id, "menu_item:copy");
}

TEST_F(BehaviourTest, DragAndDropCallablesRunOnlyWhileTheOwnerLives) {
    const OwnerKey piece_owner = with_owner(owner, [] { return reactive_owner_new(); });
    int drags = 0;
    int drops = 0;
    DropTargetSpec drop;
    drop.accepted_types = {"application/vnd.vuro.document-tab"};
    drop.drag_over = [](const DragOver&) { return 1u; };
    // Counts the drop and answers true in one expression, so a later false can only come from the
    // guard around the callable and not from this code.
    drop.drop = [&](const TransferPayload&) { return ++drops > 0; };
    const NodeId box = with_owner(piece_owner, [&] {
        return render_piece(decorate(Leaf{})
                                .drag_source([&](double, double) {
                                    ++drags;
                                    return std::optional<TransferPayload>(TransferPayload{});
                                })
                                .drop_target(drop),
                            root);
    });
    // The drag source and the drop target each add a container, so two of them are nested around
    // the label.
    EXPECT_EQ(kind(box), "vuro.container");
    EXPECT_EQ(kind(only_child(box)), "vuro.container");
    // The fake keeps the callables it was last given, and the test calls them directly in the
    // toolkit's place.
    EXPECT_TRUE(fake->last_drag_source(0, 0).has_value());
    EXPECT_EQ(fake->last_drop_target.drag_over(DragOver{}), 1u);
    EXPECT_TRUE(fake->last_drop_target.drop(TransferPayload{}));

    reactive_owner_dispose(piece_owner);
    // The toolkit may still hold these callables after the piece has ended. The guards then answer
    // with no payload, 0 and false without entering the test's lambdas, so both counters stay at
    // 1.
    EXPECT_FALSE(fake->last_drag_source(0, 0).has_value());
    EXPECT_EQ(fake->last_drop_target.drag_over(DragOver{}), 0u);
    EXPECT_FALSE(fake->last_drop_target.drop(TransferPayload{}));
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(drops, 1);

    // A target without a drag-over answer keeps it absent for the toolkit to decide.
    DropTargetSpec drop_only;
    drop_only.drop = [](const TransferPayload&) { return true; };
    mount(decorate(Leaf{}).drop_target(drop_only));
    EXPECT_FALSE(fake->last_drop_target.drag_over);
    EXPECT_TRUE(fake->last_drop_target.drop(TransferPayload{}));
}

TEST_F(BehaviourTest, ALinkActsOnTheLabelAndAnswersIt) {
    std::vector<std::string> paths;
    with_owner(owner, [&] {
        app_nav_on_open_path([&](std::string_view path) {
            paths.emplace_back(path);
            return true;
        });
    });
    // The link and the semantics both act on the label's own node, so the outermost node is still
    // a label and not a container.
    const NodeId label = mount(decorate(Leaf{"Help"}).wrap_with(TapLinkModifier{"#help"}).semantics([] {
        SemanticsSpec spec;
        spec.patch.role = 1;
        return spec;
    }));
    EXPECT_EQ(kind(label), "vuro.label");
    EXPECT_EQ(node(label).semantics.role, 1);
    // The link does not derive a semantics label from the text "Help"; the field stays absent
    // because the spec left it out.
    EXPECT_FALSE(node(label).semantics.label.has_value());
    post(label, PieceEvent::Tap{});
    // The path handler receives the target without its leading hash: "#help" arrives as "help".
    EXPECT_THAT(paths, ElementsAre("help"));
}

TEST_F(BehaviourTest, AMenuRowClosesItsPopupBeforeItsActionRuns) {
    const auto popup = signal(std::optional<std::string>("menu"));
    std::vector<std::optional<std::string>> seen;
    // The action records the popup's value at the moment it runs, which turns the order of closing
    // and acting into something the test can compare.
    const std::uint64_t action = app_menu_action_register([&] { seen.push_back(popup.get_untracked()); });
    const NodeId row = mount(decorate(Leaf{"Paste"}).padding_all(4).wrap_with(TapMenuRowModifier{popup, action}));
    post(row, PieceEvent::Tap{});
    // An empty value proves that the popup was closed first. The other order would have recorded
    // "menu".
    EXPECT_THAT(seen, ElementsAre(std::nullopt));
    // The registered action refers to locals of this test, so it has to be removed before they go
    // out of scope.
    app_menu_action_remove(action);
}

TEST_F(BehaviourTest, ADisabledMenuRowNamesItsOpacityContainer) {
    const auto popup = signal(std::optional<std::string>("menu"));
    // Padding, width and opacity each add a container, with opacity outermost. The id and the tap
    // go to that outer node and add none, so three steps down lead to the label.
    const NodeId row = mount(decorate(Leaf{"Copy"})
                                 .padding(4, 12, 4, 12)
                                 .fixed_width(200)
                                 .opacity(0.4)
                                 .wrap_with(ElementIdWrapModifier{"menu_item:copy"})
                                 .wrap_with(TapCloseModifier{popup}));
    EXPECT_EQ(kind(row), "vuro.container");
    EXPECT_EQ(node(row).element_id, "menu_item:copy");
    EXPECT_EQ(kind(only_child(only_child(only_child(row)))), "vuro.label");
    // This modifier carries no action, so all the tap does here is empty the popup's signal.
    post(row, PieceEvent::Tap{});
    EXPECT_EQ(popup.get_untracked(), std::nullopt);
}

}  // namespace
}  // namespace behaviour_test
}  // namespace vuro::pieces
