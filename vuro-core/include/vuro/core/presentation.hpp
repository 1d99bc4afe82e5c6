// Presentations (dialogs, prompts, file and folder panels) awaited as futures
// on the user-interface thread. A request takes its id when it is made and is
// recorded in the thread's pending table at its first poll; in the native
// dialog mode it is then handed to the tree host, in the scripted mode it
// waits for automation's answer. An answer removes the entry, fills the
// request's reply and wakes the awaiting task.
//
// Invariant: the table holds only requests that someone still awaits. A
// request dropped before its answer removes its own entry (closing its native
// presentation), so abandoned presentations never pile up; a later answer for
// that id is ignored.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "vuro/base/futures.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/spec/presentation.hpp"

namespace vuro {

enum class DialogMode : std::uint8_t { Native = 0, Scripted = 1 };

// The reply cell one request shares with its pending entry.
struct PresentReply {
    std::optional<PresentAnswer> answer;
    std::optional<Waker> waker;
};

struct PendingPresentation {
    PresentSpec spec;
    std::shared_ptr<PresentReply> reply;
    bool native = false;
};

// The request ids come from one per-thread counter, so the map's order is
// the order in which requests were made.
using PresentationTable = std::map<std::uint64_t, PendingPresentation>;

class PresentRequest final : public Future<PresentAnswer> {
public:
    PresentRequest(std::uint64_t id, PresentSpec spec, std::optional<NodeId> window = std::nullopt);
    PresentRequest(PresentRequest&& other) noexcept;
    PresentRequest& operator=(PresentRequest&&) = delete;
    ~PresentRequest() override;

    std::uint64_t id() const { return id_; }
    Poll<PresentAnswer> poll(Context& cx) override;

private:
    std::optional<PresentSpec> spec_;
    std::shared_ptr<PresentReply> reply_;
    std::optional<NodeId> window_;  // none: the main window
    std::uint64_t id_ = 0;          // 0 once moved from
    bool presented_ = false;
};

// Takes the thread's next request id (the first is 1); nothing is shown or
// recorded before the first poll.
PresentRequest app_present_request_new(PresentSpec spec);
// The same, shown over the window with that root (see app_window_of_view)
// rather than the main window.
PresentRequest app_present_request_over(std::optional<NodeId> window, PresentSpec spec);

// Completes a pending request; an answer for an id that is not pending is dropped.
void app_present_deliver(std::uint64_t request_id, PresentAnswer answer);
// Automation's answer: false when nothing is pending under the id; a native
// presentation is closed after it is answered.
bool app_present_respond(std::uint64_t request_id, PresentAnswer answer);

// Whether the pending request was handed to the tree host; none when nothing
// is pending under the id.
std::optional<bool> app_present_pending_native_flag(std::uint64_t request_id);
// The pending request made last, and the one that has waited longest.
std::optional<std::pair<std::uint64_t, PresentSpec>> app_present_newest_pending();
std::optional<std::pair<std::uint64_t, PresentSpec>> app_present_oldest_pending();
std::size_t app_present_pending_count();

// Decided on first use from VURO_TEST_DIALOGS (exactly "scripted": scripted).
DialogMode app_dialog_mode();
// Refused, with the reason, when the mode would change while requests wait.
std::optional<std::string> app_set_dialog_mode(DialogMode mode);

// Hands the tree driver's presentation answers to `app_present_deliver`.
void app_present_install_turn_service();

}  // namespace vuro
