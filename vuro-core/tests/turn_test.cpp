/*
 * Checks the order of work in a turn, what survives a failing handler, and where events without a
 * node go. Posting an event to a free tree runs the turn at once; posting inside with_tree queues
 * it until the call ends. A turn runs its start hooks, the event handlers, the effects they
 * trigger and the deferred callbacks, then the closing hooks. Handlers, hooks, effects and the
 * layout write to one shared log, so its lines give the order across them.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro {
namespace turn_test {
namespace {

using ::testing::ElementsAre;
using Log = std::shared_ptr<std::vector<std::string>>;

// Writes "name:tag" for an event it receives, then runs also if one is set. The entry is made
// first, so whatever also sets off is logged after it.
struct Logging : NodeHandler {
    Log log;
    std::string name;
    OnceFn<void()> also;
    Logging(Log l, std::string n) : log(std::move(l)), name(std::move(n)) {}
    void invoke(const PieceEvent& event) override {
        log->push_back(name + ":" + std::to_string(event.tag()));
        // Cleared before the call, so the callback runs once even if it leads to another event
        // here.
        if (also) std::exchange(also, nullptr)();
    }
};

// Lays out nothing, but says when it is asked to place.
class LoggingLayout final : public LayoutAlgorithm {
public:
    explicit LoggingLayout(Log log) : log_(std::move(log)) {}
    Size measure(LayoutContext&, const std::vector<NodeId>&, ProposedSize) const override { return {}; }
    void place(LayoutContext&, const std::vector<NodeId>&, Rect) const override { log_->push_back("layout"); }
    std::optional<double> baseline(LayoutContext&, const std::vector<NodeId>&, double, double) const override {
        return std::nullopt;
    }

private:
    Log log_;
};

class TurnTest : public ::testing::Test {
protected:
    TurnTest() {
        auto backend = std::make_unique<FakeBackend>();
        fake = backend.get();
        tree_install(std::make_unique<NativeTreeHost>(std::move(backend), fake->make_handle(), 800, 600));
        tree_core_state().focused_node = {};
    }
    // Services and hooks are set apart from the tree and may capture locals of a finished test, so
    // both are cleared over their whole range; a test need not undo what it set.
    ~TurnTest() override {
        for (std::size_t i = 0; i < kTurnServices; ++i) tree_set_turn_service(static_cast<TurnService>(i), {});
        for (std::size_t i = 0; i < kTurnHooks; ++i) tree_set_turn_hook(static_cast<TurnHook>(i), {});
        tree_install(nullptr);
    }

    // The logging handler attached here stays in place when a test attaches another one to the
    // same node.
    NodeId mount(std::string name) {
        const NodeId node = app_mount_leaf_node(tree_root_node(), "vuro.label", AnyBox(LabelProps{"x", {}}), {}, 0);
        tree_attach_to_node(node, std::make_shared<Logging>(log, std::move(name)));
        return node;
    }

    FakeBackend* fake = nullptr;
    Log log = std::make_shared<std::vector<std::string>>();
};

TEST_F(TurnTest, APassRunsEventsThenEffectsThenLayoutThenDeferredCallbacks) {
    tree_set_turn_hook(TurnHook::PassStart, [log = log] { log->push_back("pass"); });
    tree_set_turn_hook(TurnHook::NavigationPath, [log = log] { log->push_back("path"); });
    tree_set_turn_hook(TurnHook::PassEnd, [log = log] { log->push_back("end"); });
    const NodeId area = app_mount_layout_node(tree_root_node(), std::make_shared<LoggingLayout>(log), {}, 0);
    const Signal<int> clicks = signal_new_root(0);
    reactive_effect_new(
        [&, log = log] {
            // The first run happens before the button is pressed, with clicks at 0. Reading the
            // signal before returning is what subscribes the effect, so the later set(1) runs it
            // again.
            if (clicks.get() == 0) return;
            log->push_back("effect");
            // Work that needs the tree waits until the call that holds it is done.
            with_tree([&](TreeHost& tree) {
                // Asked for before the layout pass but logged after it, because the tree is in use
                // here and the callback has to wait for its release.
                tree_run_or_defer([log] { log->push_back("deferred"); });
                // Goes through the reference it was given, since an accessor would panic on the
                // borrowed tree.
                tree.invalidate_layout(area);
                tree.layout_pass();
            });
        },
        0);
    const NodeId button = app_mount_leaf_node(tree_root_node(), "vuro.button", AnyBox(ButtonProps{"OK", 1, 0}), {}, 0);
    auto handler = std::make_shared<Logging>(log, "button");
    handler->also = [clicks] { clicks.set(1); };
    tree_attach_to_node(button, handler);
    // Setting up may have logged already; only the turn below counts.
    log->clear();

    // The press handler sets the signal, which runs the effect. The path hook runs twice, before
    // the events and again after the deferred work.
    tree_post_node_event(button.pack(), PieceEvent::Pressed{});
    EXPECT_THAT(*log, ElementsAre("pass", "path", "button:0", "effect", "layout", "deferred", "path", "end"));
}

TEST_F(TurnTest, AContainedFailureKeepsTheActionsOfServices) {
    std::vector<std::uint64_t> answered;
    tree_set_turn_service(TurnService::Presentation, [&](PendingAction action) {
        answered.push_back(action.event.get<PieceEvent::PresentationResult>()->request_id);
    });
    std::vector<std::uint8_t> phases;
    tree_set_turn_service(TurnService::Lifecycle, [&](PendingAction action) {
        phases.push_back(action.event.get<PieceEvent::Lifecycle>()->phase);
    });
    const NodeId failing = mount("failing");
    const NodeId other = mount("other");
    struct Failing : NodeHandler {
        void invoke(const PieceEvent&) override { panic("handler failed"); }
    };
    tree_attach_to_node(failing, std::make_shared<Failing>());
    LogCapture capture;
    // Posting from inside a call puts all four events in one queue, so the first one fails while
    // the other three still wait.
    with_tree([&](TreeHost&) {
        tree_post_node_event(failing.pack(), PieceEvent::Pressed{});
        tree_post_node_event(other.pack(), PieceEvent::Tap{});
        tree_post_node_event(kNoNodePacked, PieceEvent::PresentationResult{{PresentAnswer::Dismissed{}}, 7});
        tree_post_node_event(kNoNodePacked, PieceEvent::Lifecycle{3});
    });
    EXPECT_TRUE(capture.contains("a native event handler panicked and was contained"));
    // The awaited dialog still gets its answer; the stale tap is dropped.
    EXPECT_THAT(answered, ElementsAre(7u));
    EXPECT_THAT(phases, ElementsAre(3));
    EXPECT_THAT(*log, ElementsAre("failing:0"));
    // Nothing may stay queued after the failure, or it would run in the next turn.
    EXPECT_TRUE(tree_core_state().actions.borrow()->empty());
    EXPECT_FALSE(tree_core_state().in_turn);

    // The next event starts a fresh turn.
    tree_post_node_event(other.pack(), PieceEvent::Pressed{});
    EXPECT_THAT(*log, ElementsAre("failing:0", "other:0"));
}

TEST_F(TurnTest, ServiceActionsWithoutAServiceAreDroppedAndMenuActionsWarn) {
    const NodeId node = mount("node");
    LogCapture capture;
    // With no service set the action is dropped, but with a warning that names its number.
    tree_post_node_event(kNoNodePacked, PieceEvent::MenuAction{42});
    EXPECT_TRUE(capture.contains("menu action 42 has no handler"));
    std::vector<std::string> backs;
    tree_set_turn_service(TurnService::SystemBack, [&](PendingAction) { backs.push_back("back"); });
    // Without a node this event goes to the back service, and with a node to that node's handler,
    // so the two posts call the service only once.
    tree_post_node_event(kNoNodePacked, PieceEvent::DismissRequest{0});
    tree_post_node_event(node.pack(), PieceEvent::DismissRequest{0});
    EXPECT_THAT(backs, ElementsAre("back"));
    EXPECT_THAT(*log, ElementsAre("node:23"));
}

}  // namespace
}  // namespace turn_test
}  // namespace vuro
