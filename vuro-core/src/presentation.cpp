/*
 * Runs dialogs as requests that are polled until an answer arrives. The first poll enters the
 * request in the presentation table and, in native mode, asks the tree to show it; in scripted
 * mode the entry just waits for app_present_respond. Delivering an answer removes the entry,
 * stores the answer in the shared reply and wakes the waiter, whose next poll returns it. Dropping
 * an unanswered request withdraws its entry.
 */
#include "vuro/core/presentation.hpp"

#include <cstdlib>

#include "vuro/base/panic.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"

namespace vuro {

namespace {

std::optional<std::pair<std::uint64_t, PresentSpec>> entry_of(const PresentationTable::value_type& entry) {
    return std::pair(entry.first, entry.second.spec);
}

}  // namespace

PresentRequest::PresentRequest(std::uint64_t id, PresentSpec spec, std::optional<NodeId> window)
    : spec_(std::move(spec)), reply_(std::make_shared<PresentReply>()), window_(window), id_(id) {}

// Id 0 marks a moved-from request, so its destructor does nothing and only the new object can
// withdraw the entry.
PresentRequest::PresentRequest(PresentRequest&& other) noexcept
    : spec_(std::move(other.spec_)),
      reply_(std::move(other.reply_)),
      window_(other.window_),
      id_(std::exchange(other.id_, 0)),
      presented_(other.presented_) {}

// A request that was never polled has no entry to withdraw. The core state may already be gone or
// the table in use, and the destructor then leaves quietly. The entry is moved out so that it is
// dismissed and destroyed after the borrow ends.
PresentRequest::~PresentRequest() {
    if (id_ == 0 || !presented_) return;
    CoreThreadState* state = tree_core_state_ptr();
    if (state == nullptr) return;
    std::optional<PendingPresentation> entry;
    {
        auto table = state->presentations.try_borrow_mut();
        if (!table) return;
        auto found = (*table)->find(id_);
        // Only our own entry: an answered request has none left.
        if (found == (*table)->end() || found->second.reply != reply_) return;
        entry = std::move(found->second);
        (*table)->erase(found);
    }
    if (entry->native) try_with_tree([&](TreeHost& tree) { tree.dismiss_presentation(id_); });
}

Poll<PresentAnswer> PresentRequest::poll(Context& cx) {
    // The answer is taken out of the reply, so it is returned only once.
    if (std::optional<PresentAnswer> answer = std::exchange(reply_->answer, std::nullopt)) return std::move(*answer);
    if (!presented_) {
        presented_ = true;
        if (!spec_) panic("present spec");
        PresentSpec spec = std::move(*spec_);
        spec_.reset();
        const bool native = app_dialog_mode() != DialogMode::Scripted;
        std::optional<PendingPresentation> replaced;
        {
            auto table = tree_core_state().presentations.borrow_mut();
            PendingPresentation& slot = (*table)[id_];
            // The entry goes in before the tree shows anything, because app_present_deliver
            // ignores an id it cannot find. An older entry under the same id is kept aside and
            // destroyed after the borrow.
            replaced = std::exchange(slot, PendingPresentation{spec, reply_, native});
        }
        replaced.reset();
        if (native) tree_present(id_, std::move(spec), window_);
    }
    // Stored on every pending poll, so the most recent waiter is the one woken.
    reply_->waker = cx.waker();
    return Pending{};
}

PresentRequest app_present_request_new(PresentSpec spec) {
    const std::uint64_t id = tree_core_state().next_request_id++;
    return PresentRequest(id, std::move(spec));
}

PresentRequest app_present_request_over(std::optional<NodeId> window, PresentSpec spec) {
    const std::uint64_t id = tree_core_state().next_request_id++;
    return PresentRequest(id, std::move(spec), window);
}

// An unknown id is ignored, which covers requests already answered or dropped. The borrow ends
// before the wake, since waking may run code that uses the table again.
void app_present_deliver(std::uint64_t request_id, PresentAnswer answer) {
    std::optional<PendingPresentation> entry;
    {
        auto table = tree_core_state().presentations.borrow_mut();
        auto found = table->find(request_id);
        if (found == table->end()) return;
        entry = std::move(found->second);
        table->erase(found);
    }
    entry->reply->answer = std::move(answer);
    if (std::optional<Waker> waker = std::exchange(entry->reply->waker, std::nullopt)) std::move(*waker).wake();
}

bool app_present_respond(std::uint64_t request_id, PresentAnswer answer) {
    // Read before delivering, because delivery erases the entry. Answering scripted request 7
    // returns true without a dismissal; answering 7 again returns false.
    const std::optional<bool> native = app_present_pending_native_flag(request_id);
    if (!native) return false;
    app_present_deliver(request_id, std::move(answer));
    if (*native) tree_dismiss_presentation(request_id);
    return true;
}

std::optional<bool> app_present_pending_native_flag(std::uint64_t request_id) {
    auto table = tree_core_state().presentations.borrow();
    const auto found = table->find(request_id);
    if (found == table->end()) return std::nullopt;
    return found->second.native;
}

// Newest goes by request id, which is given at creation, so a request polled late still counts as
// older than those created after it.
std::optional<std::pair<std::uint64_t, PresentSpec>> app_present_newest_pending() {
    auto table = tree_core_state().presentations.borrow();
    if (table->empty()) return std::nullopt;
    return entry_of(*table->rbegin());
}

std::optional<std::pair<std::uint64_t, PresentSpec>> app_present_oldest_pending() {
    auto table = tree_core_state().presentations.borrow();
    if (table->empty()) return std::nullopt;
    return entry_of(*table->begin());
}

std::size_t app_present_pending_count() { return tree_core_state().presentations.borrow()->size(); }

DialogMode app_dialog_mode() {
    CoreThreadState& state = tree_core_state();
    // 2 means not decided yet. The first call reads the environment and keeps the result, so later
    // changes to the variable have no effect. Only the exact text "scripted" selects scripted
    // mode; an unset variable or other text means native.
    if (state.dialog_mode == 2) {
        const char* value = std::getenv("VURO_TEST_DIALOGS");
        const bool scripted = value != nullptr && std::string_view(value) == "scripted";
        state.dialog_mode = static_cast<std::uint8_t>(scripted ? DialogMode::Scripted : DialogMode::Native);
    }
    return static_cast<DialogMode>(state.dialog_mode);
}

// Returns an error text when refused and nothing on success. Pending entries keep the native flag
// they were created with, so the mode may change only when none are left; setting the current mode
// again is accepted.
std::optional<std::string> app_set_dialog_mode(DialogMode mode) {
    if (mode != app_dialog_mode() && app_present_pending_count() != 0)
        return "answer pending dialogs with respond before changing dialog_mode";
    tree_core_state().dialog_mode = static_cast<std::uint8_t>(mode);
    return std::nullopt;
}

void app_present_install_turn_service() {
    // Actions that carry another kind of event are ignored.
    tree_set_turn_service(TurnService::Presentation, [](PendingAction action) {
        if (auto* result = action.event.get<PieceEvent::PresentationResult>())
            app_present_deliver(result->request_id, result->answer);
    });
}

}  // namespace vuro
