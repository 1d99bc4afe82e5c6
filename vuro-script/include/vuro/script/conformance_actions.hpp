// What a conformance test's body does to the running application: one
// `TestAction` at a time, each carried out as an automation step on the
// user-interface thread (a pause only waits). Retryable failures are tried
// again for up to 5 s. The driver appends the screenshots a test takes and
// the native properties that could not be read to its test's lists.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vuro/base/futures.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/script/conformance_guard.hpp"
#include "vuro/script/hand_off.hpp"
#include "vuro/script_protocol/step.hpp"

namespace vuro::script {

namespace action {

using Pair = std::pair<double, double>;

struct Tap {
    std::string id;
};
struct Input {
    std::string id, text;
};
struct Toggle {
    std::string id;
    bool value = false;
};
struct SetValue {
    std::string id;
    double value = 0;
};
struct Select {
    std::string id;
    std::uint64_t index = 0;
};
struct Focus {
    std::string id;
};
struct Submit {
    std::string id;
};
struct Navigate {
    std::string route;
};
struct WaitIdle {};
struct Pause {
    double secs = 0;
};
struct Shot {
    std::string name;
};
struct AssertText {
    std::string id, text;
};
struct AssertVisible {
    std::string id;
};
struct AssertMissing {
    std::string id;
};
struct AssertHidden {
    std::string id;
};
struct Hover {
    std::string id;
    std::optional<Pair> at;
};
struct HoverLeave {
    std::string id;
};
struct Pan {
    std::string id;
    Pair by;
};
struct Pinch {
    std::string id;
    double scale = 1;
};
struct Rotate {
    std::string id;
    double rotation = 0;
};
struct Drag {
    std::string id;
    Pair from, to;
};
struct TapAt {
    std::string id;
    Pair at;
};
struct Key {
    std::string key;
    std::optional<std::string> id;
};
struct AssertAnnounced {
    std::string text;
};
struct AssertValue {
    std::string id;
    double value = 0;
};
struct AssertValueFlag {
    std::string id;
    bool value = false;
};
struct AssertFocused {
    std::string id;
    bool focused = true;
};
struct AssertRoute {
    std::string route;
};
struct A11yAudit {
    std::optional<std::string> id;
};
struct AssertNative {
    std::string id;
    std::optional<std::string> text;
    std::optional<double> number;
    std::optional<bool> checked, enabled, visible;
};
struct AssertFrame {
    std::string id;
    std::optional<double> width, height, x, y;
    std::optional<std::string> relative_to;
    std::optional<double> tolerance;
};
struct SamplePixel {
    std::string id;
    double x = 0, y = 0;
    std::string color;
};
struct AssertOpenedUrl {
    std::string url;
};
struct Activate {
    std::string id;
    std::uint64_t index = 0;
};
struct Reorder {
    std::string id;
    std::uint64_t from = 0, to = 0;
};
struct DeleteRow {
    std::string id;
    std::uint64_t row = 0;
};
enum class SwipeEdge : std::uint8_t { Trailing, Leading };
struct SwipeRow {
    std::string id;
    std::uint64_t row = 0, action = 0;
    SwipeEdge edge = SwipeEdge::Trailing;
};
struct ScrollTo {
    std::string id, edge;
};
struct Expand {
    std::string id, row;
    bool expanded = true;
};
struct NavBack {};
struct TreeMove {
    std::string id, row;
    std::optional<std::string> parent;
    std::optional<std::uint64_t> index;
};
struct ContextMenu {
    std::string id, item;
};
struct Menu {
    std::string id;
};
struct Toolbar {
    std::string item;
};
struct ToolbarToggle {
    std::string item;
    bool on = false;
};
struct DialogMode {
    ModalMode mode = ModalMode::native;
};
struct AssertPresented {
    std::optional<std::string> title;
};
struct Dismiss {};
struct Button {
    std::int64_t index = 0;
};
struct Respond {
    std::variant<Dismiss, Button> choice;
};
struct RespondText {
    std::string text;
};

}  // namespace action

using TestAction =
    std::variant<action::Tap, action::Input, action::Toggle, action::SetValue, action::Select, action::Focus,
                 action::Submit, action::Navigate, action::WaitIdle, action::Pause, action::Shot, action::AssertText,
                 action::AssertVisible, action::AssertMissing, action::AssertHidden, action::Hover, action::HoverLeave,
                 action::Pan, action::Pinch, action::Rotate, action::Drag, action::TapAt, action::Key,
                 action::AssertAnnounced, action::AssertValue, action::AssertValueFlag, action::AssertFocused,
                 action::AssertRoute, action::A11yAudit, action::AssertNative, action::AssertFrame, action::SamplePixel,
                 action::AssertOpenedUrl, action::Activate, action::Reorder, action::DeleteRow, action::SwipeRow,
                 action::ScrollTo, action::Expand, action::NavBack, action::TreeMove, action::ContextMenu, action::Menu,
                 action::Toolbar, action::ToolbarToggle, action::DialogMode, action::AssertPresented, action::Respond,
                 action::RespondText>;

// How failure texts name the action: "tap save", "wait_idle", ...
std::string test_action_label(const TestAction& action);
// The step the action stands for, read by the ordinary step reader;
// "{label}: {reader's error}" when it refuses.
std::expected<Step, std::string> test_action_to_step(const TestAction& action);

// What one test's actions record: screenshots by name, and "{id} {property}"
// for each native property that could not be read.
struct TestRecords {
    RefCell<std::vector<std::pair<std::string, std::vector<std::uint8_t>>>> shots;
    RefCell<std::vector<std::string>> unread;
};

// Where the driver runs its steps and waits. Steps run synchronously on the
// user-interface thread; `timer` empty means the delayed main poster.
struct ActionServices {
    StepInterpreter run_step;
    DelayedPoster timer;
};

class TestActionDriver {
public:
    TestActionDriver(std::shared_ptr<TestRecords> records, ActionServices services)
        : records_(std::move(records)), services_(std::move(services)) {}

    // The pending action; it may be dropped at any wait.
    BoxFuture<TestOutcome> run(TestAction action) const;
    // One action as steps, with its retries (never a pause).
    BoxFuture<TestOutcome> perform(TestAction action) const;

private:
    std::shared_ptr<TestRecords> records_;
    ActionServices services_;
};

}  // namespace vuro::script
