// The runner's lookups over an installed tree on the recording backend, its
// service-backed operations over fakes, and the web evaluation table.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vuro/base/json_parse.hpp"
#include "vuro/core/container_layouts.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/script/recorder.hpp"
#include "vuro/script/runner.hpp"
#include "vuro/script/runner_services.hpp"
#include "vuro/script/web_eval.hpp"

namespace runner_test {
namespace {

namespace script = vuro::script;
using vuro::NodeId;
using vuro::StepReply;

// Checks the script runner's free functions against process-wide state that each group of tests
// sets up and clears again. The tree tests install a tree over a fake backend, mount nodes under
// its root and then look them up by element id, so a lookup and its setup meet only through the
// installed tree. The service tests replace the runner's table of callbacks and watch what the
// runner does with their answers. The last test drives the table of web evaluations without a
// fixture, so it removes its own entry before it ends.
class RunnerTree : public ::testing::Test {
protected:
    RunnerTree() {
        auto backend = std::make_unique<vuro::FakeBackend>();
        auto handle = backend->make_handle();
        // The handle has to be taken before this line, because the move leaves the local backend
        // pointer empty.
        vuro::tree_install(std::make_unique<vuro::NativeTreeHost>(std::move(backend), handle, 800, 600));
    }
    // The installed tree is process-wide, so installing null keeps this test's nodes from being
    // found by the next one.
    ~RunnerTree() override { vuro::tree_install(nullptr); }

    // The node takes whatever size the root proposes.
    NodeId mount(std::string id) {
        // The true argument makes the node a native one, as the same position does for the padding
        // nodes further down.
        const NodeId node = vuro::tree_create_node("vuro.text", vuro::AnyBox(), std::make_shared<vuro::FillAllLayout>(),
                                                   {}, true, 0, vuro::reactive_root_owner());
        // Creation takes no parent, so the node joins the tree, and is reached by layout from the
        // root, only through this call.
        vuro::tree_append_child(vuro::tree_root_node(), node);
        vuro::tree_set_element_id(node, std::move(id));
        return node;
    }
};

// Checks a whole failure reply, including that it does not ask for a quick retry. A reply that
// does ask for one, such as that for a pending host frame, has to be checked field by field.
void expect_failure(const StepReply& reply, const std::string& error, bool retryable) {
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, error);
    EXPECT_EQ(reply.retryable, retryable);
    EXPECT_FALSE(reply.quick_retry);
}

// The failure is retryable because the element may still be mounted while a step is being retried.
// One other element is mounted, so the lookups fail on the id and not on an empty tree.
TEST_F(RunnerTree, AMissingElementIsARetryableFailureForEveryLookup) {
    mount("present");
    expect_failure(script::runner_require_element("absent").error(), "no element absent", true);
    expect_failure(script::runner_element_state("absent").error(), "no element absent", true);
    // The last two calls return an optional in which a value means failure, hence the dereference
    // where the first two use error().
    expect_failure(*script::runner_require_visible_frame("absent"), "no element absent", true);
    expect_failure(*script::runner_post_node_event("absent", vuro::PieceEvent::Pressed{}), "no element absent", true);
}

TEST_F(RunnerTree, FindsTheNodeThatCarriesTheId) {
    const NodeId node = mount("save");
    EXPECT_EQ(script::runner_require_element("save").value(), node);
    EXPECT_EQ(script::runner_node_kind(node), "vuro.text");
    EXPECT_TRUE(script::runner_element_state("save").has_value());
    // An empty optional means that the event was posted.
    EXPECT_FALSE(script::runner_post_node_event("save", vuro::PieceEvent::Pressed{}).has_value());
}

// The recorder masks what this answers secure, so it must follow the field's form both ways.
TEST_F(RunnerTree, TheRecorderSeesWhetherATextFieldIsInItsSecureForm) {
    const NodeId field =
        vuro::tree_create_node("vuro.text_field", vuro::AnyBox(), std::make_shared<vuro::FillAllLayout>(), {}, true, 0,
                               vuro::reactive_root_owner());
    vuro::tree_append_child(vuro::tree_root_node(), field);
    // The callback takes the packed form of a node id, so callers pass field.pack() and not the id
    // itself.
    const auto secure = script::recorder_tree_services().secure;
    ASSERT_TRUE(secure);
    EXPECT_FALSE(secure(field.pack()));
    vuro::tree_set_secure(field, true);
    EXPECT_TRUE(secure(field.pack()));
    vuro::tree_set_secure(field, false);
    EXPECT_FALSE(secure(field.pack()));
    // The field is made secure again before it is removed, so the final false can only come from
    // the node being gone and not from its last setting.
    vuro::tree_set_secure(field, true);
    vuro::tree_remove_node(field);
    EXPECT_FALSE(secure(field.pack()));
}

TEST_F(RunnerTree, AnElementWithoutAPositiveFrameHasNoVisibleFrame) {
    const NodeId node = mount("save");
    // Frames come from layout, so it is run by hand here before a frame is read.
    vuro::tree_set_root_size_and_layout(vuro::tree_root_node(), 800, 600);
    const std::optional<vuro::Rect> frame = script::runner_node_frame(node);
    ASSERT_TRUE(frame.has_value());
    EXPECT_FALSE(script::runner_require_visible_frame("save").has_value());

    // Only the width drops to zero while the height stays 600, so one side without extent is
    // enough to fail. The element still exists, which is why the error differs from that of a
    // missing one.
    vuro::tree_set_root_size_and_layout(vuro::tree_root_node(), 0, 600);
    expect_failure(*script::runner_require_visible_frame("save"), "save has no visible frame", true);
}

TEST_F(RunnerTree, AWindowFrameAddsTheOffsetsOfEveryEnclosingNode) {
    // Layout-only, native, layout-only: the leaf sits 10 + 5 across and 20 + 7
    // down in the native padding, which sits 3 across and 4 down in the root.
    const auto padded = [](vuro::NodeId parent, double left, double top, bool native) {
        // Insets take top before left, the reverse of this lambda's own parameters; swapping them
        // would exchange the expected x and y.
        const NodeId node = vuro::tree_create_node("vuro.padding", vuro::AnyBox(),
                                                   std::make_shared<vuro::PaddingLayout>(vuro::Insets{top, left, 0, 0}),
                                                   {}, native, 0, vuro::reactive_root_owner());
        vuro::tree_append_child(parent, node);
        return node;
    };
    const NodeId first = padded(vuro::tree_root_node(), 3, 4, false);
    const NodeId outer = padded(first, 10, 20, true);
    const NodeId inner = padded(outer, 5, 7, false);
    const NodeId leaf = vuro::tree_create_node("vuro.text", vuro::AnyBox(), std::make_shared<vuro::FillAllLayout>(), {},
                                               true, 0, vuro::reactive_root_owner());
    vuro::tree_append_child(inner, leaf);
    vuro::tree_set_root_size_and_layout(vuro::tree_root_node(), 800, 600);

    const std::optional<vuro::Rect> own = script::runner_node_frame(leaf);
    const std::optional<vuro::Rect> window = script::runner_node_window_frame(leaf);
    ASSERT_TRUE(own && window);
    EXPECT_EQ(window->x, 18);
    EXPECT_EQ(window->y, 31);
    EXPECT_EQ(window->width, own->width);
    EXPECT_EQ(window->height, own->height);
    // A default NodeId names no node in the tree, so the answer is empty rather than a frame at
    // zero.
    EXPECT_FALSE(script::runner_node_window_frame(NodeId{}).has_value());
}

TEST_F(RunnerTree, PassesTheHostsMenuAndWindowAnswersThrough) {
    const NodeId plain = mount("plain");
    const NodeId with_menu = mount("with_menu");
    // A lone separator is enough for the node to count as having a menu.
    vuro::tree_set_context_menu(with_menu, {vuro::MenuItem{vuro::MenuItem::Separator{}}});
    EXPECT_FALSE(script::runner_node_context_menu(plain).has_value());
    EXPECT_TRUE(script::runner_node_context_menu(with_menu).has_value());

    // Naming no window passes the check, and so does naming a node that is still in the tree.
    EXPECT_TRUE(script::runner_check_window(std::nullopt).has_value());
    EXPECT_TRUE(script::runner_check_window(vuro::tree_root_node()).has_value());
    vuro::tree_remove_node(plain);  // as its window closing would
    const std::expected<void, std::string> checked = script::runner_check_window(plain);
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error(), "window is gone");
    // Capturing a window that is gone gives the same error text as the check, so callers see one
    // message for both.
    const std::expected<vuro::PngBytes, std::string> captured = script::runner_capture_window(plain);
    ASSERT_FALSE(captured.has_value());
    EXPECT_EQ(captured.error(), "window is gone");
}

class RunnerServicesTest : public ::testing::Test {
protected:
    // The callbacks that the tests install capture their local variables by reference, so they are
    // taken out before a later test could call them.
    ~RunnerServicesTest() override { script::runner_set_services({}); }
};

TEST_F(RunnerServicesTest, UndoWithoutAStackIsAFinalFailure) {
    // With neither a service nor a handler the failure is not retryable, so a step that gets it
    // ends at once instead of waiting.
    expect_failure(script::runner_undo_redo(0), "no undo stack installed", false);
    // Without a service the core's installed handler answers.
    std::vector<std::uint8_t> handled;
    vuro::app_set_undo_redo_handler([&](std::uint8_t command) { handled.push_back(command); });
    EXPECT_TRUE(script::runner_undo_redo(1).ok);
    // The fixture clears only the runner's services. This handler refers to a local vector, so the
    // test has to take it out itself.
    vuro::app_set_undo_redo_handler({});
    EXPECT_EQ(handled, std::vector<std::uint8_t>{1});

    std::vector<std::uint8_t> steps;
    bool installed = false;
    script::RunnerServices services;
    // The service returns whether there was a stack to step. It reads the flag by reference, so
    // the test can change the answer later without installing the services again.
    services.undo_stack_step = [&](std::uint8_t direction) {
        steps.push_back(direction);
        return installed;
    };
    script::runner_set_services(services);
    expect_failure(script::runner_undo_redo(1), "no undo stack installed", false);
    installed = true;
    EXPECT_TRUE(script::runner_undo_redo(1).ok);
    EXPECT_TRUE(script::runner_undo_redo(0).ok);
    // The refused call is noted too: 1 was refused, then 1 and 0 succeeded. The direction reaches
    // the service unchanged.
    EXPECT_EQ(steps, (std::vector<std::uint8_t>{1, 1, 0}));
}

TEST_F(RunnerServicesTest, APendingHostFrameAsksForAQuickRetry) {
    // Without the service nothing counts as pending, and an empty optional means ready.
    EXPECT_FALSE(script::runner_host_frame_ready().has_value());
    bool pending = true;
    script::RunnerServices services;
    services.host_frame_pending = [&] { return pending; };
    script::runner_set_services(services);

    const std::optional<StepReply> reply = script::runner_host_frame_ready();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->error, "waiting for a host's pending frame");
    EXPECT_TRUE(reply->retryable);
    EXPECT_TRUE(reply->quick_retry);
    pending = false;
    EXPECT_FALSE(script::runner_host_frame_ready().has_value());
}

TEST_F(RunnerServicesTest, LocalizedArgumentsKeepOrderAndTurnOtherValuesIntoJsonText) {
    const vuro::JsonValue arguments =
        vuro::json_parse(R"({"count": 3, "neg": -2, "ratio": 0.5, "name": "Ada", "flag": true, "none": null,)"
                         R"( "list": [1, "a"], "obj": {"k": 1}})")
            .value();
    using Arg = script::LocalizedArgument;
    // Numbers become doubles, so 3 turns into 3.0, and strings stay as they are. Everything else
    // becomes compact JSON text, which is why the list loses the space after its comma. The order
    // is that of the source object.
    EXPECT_EQ(script::runner_localized_arguments(arguments), (std::vector<Arg>{{"count", 3.0},
                                                                               {"neg", -2.0},
                                                                               {"ratio", 0.5},
                                                                               {"name", std::string("Ada")},
                                                                               {"flag", std::string("true")},
                                                                               {"none", std::string("null")},
                                                                               {"list", std::string(R"([1,"a"])")},
                                                                               {"obj", std::string(R"({"k":1})")}}));

    // Without a localizing service the key itself is the text.
    EXPECT_EQ(script::runner_localized_text("greeting", arguments), "greeting");
    script::RunnerServices services;
    // The fake puts the number of arguments into its result, so the eight members above give
    // "greeting:8" and a call without arguments gives ":0".
    services.localize = [](std::string_view key, std::span<const Arg> args) {
        return std::string(key) + ":" + std::to_string(args.size());
    };
    script::runner_set_services(services);
    EXPECT_EQ(script::runner_localized_text("greeting", arguments), "greeting:8");
    const std::vector<std::string> keys{"a", "b"};
    EXPECT_EQ(script::runner_localized_texts(keys), (std::vector<std::string>{"a:0", "b:0"}));
}

TEST(WebEvalTable, TracksOneEvaluationPerKeyUntilRemoved) {
    const script::WebEvalKey key{"page", "document.title"};
    // The page is the same and only the script differs, so the lookup below shows that both parts
    // belong to the key.
    const script::WebEvalKey other{"page", "1 + 1"};
    EXPECT_EQ(script::runner_web_eval_lookup(key), nullptr);
    EXPECT_FALSE(script::runner_web_eval_poll(key).has_value());

    // The caller makes the slot and the table shares it, so a result put into the slot later is
    // seen through the table's entry.
    const script::WebEvalSlot slot = script::runner_web_eval_slot_new();
    script::runner_web_eval_insert(key, slot);
    EXPECT_EQ(script::runner_web_eval_lookup(key), slot);
    EXPECT_EQ(script::runner_web_eval_lookup(other), nullptr);

    // A known key answers with false until it has been polled more than 25 times, while an unknown
    // one has no value at all. An empty optional does not equal false, so the two cannot be
    // confused here.
    for (int poll = 1; poll <= 25; ++poll) EXPECT_EQ(script::runner_web_eval_poll(key), false) << poll;
    EXPECT_EQ(script::runner_web_eval_poll(key), true);

    script::runner_result_slot_put(slot, script::WebEvalFailed{"boom"});
    // The second result replaces the first, so the entry taken below holds "Title" and not the
    // failure.
    script::runner_result_slot_put(slot, script::WebEvalSucceeded{"Title"});
    const std::optional<script::WebEvalEntry> taken = script::runner_web_eval_remove(key);
    ASSERT_TRUE(taken.has_value());
    // The 25 polls of the loop and the one after it make 26. The poll made before the insertion
    // and the lookups are not counted.
    EXPECT_EQ(taken->polls, 26u);
    EXPECT_EQ(*taken->slot->borrow(), script::WebEvalState(script::WebEvalSucceeded{"Title"}));
    EXPECT_EQ(script::runner_web_eval_lookup(key), nullptr);
    EXPECT_FALSE(script::runner_web_eval_remove(key).has_value());
}

}  // namespace
}  // namespace runner_test
