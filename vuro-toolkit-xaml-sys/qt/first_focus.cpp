/*
 * Keeps a list of activated windows that have no focused control, and moves the keyboard to the
 * first Tab stop from zero-delay timer turns. Activation adds an entry and new content prompts
 * another look; both go through look, which lets one chain of turns run per window. Each turn
 * finds the entry again, since the list may have changed in between.
 */
#include "first_focus.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "common/post_queue.hpp"
#include "key_filter.hpp"
#include "top_level.hpp"

namespace vuro::xaml::qt {

namespace {

// A posted call may post the next (the tree's mount that of its layout): at
// most so many turns are waited for before the window looks anyway.
constexpr int first_focus_settling_turns = 16;

struct WaitingWindow {
    QPointer<QWidget> window;
    bool looking = false;
};

std::vector<WaitingWindow>& waiting_windows() {
    static std::vector<WaitingWindow> windows;
    return windows;
}

// The pointer leads into the vector, so adding or erasing an entry can leave it dangling; it must
// not be kept across turns.
WaitingWindow* waiting_entry(const QWidget* window) {
    auto& windows = waiting_windows();
    const auto at = std::find_if(windows.begin(), windows.end(),
                                 [window](const WaitingWindow& entry) { return entry.window == window; });
    return at != windows.end() ? &*at : nullptr;
}

// Entries whose window has been deleted go too.
void stop_waiting(const QWidget* window) {
    std::erase_if(waiting_windows(),
                  [window](const WaitingWindow& entry) { return entry.window.isNull() || entry.window == window; });
}

// Active, its own dialogs aside, and with no control given the keyboard yet.
bool keyboard_unplaced(QWidget* window) {
    return window->isActiveWindow() && window->focusWidget() == nullptr && dialog_holding(window) == window;
}

void look_once_settled(const QPointer<QWidget>& window, int turns_left) {
    QTimer::singleShot(0, window, [window, turns_left] {
        WaitingWindow* entry = waiting_entry(window);
        if (entry == nullptr || window.isNull()) return;
        if (!keyboard_unplaced(window)) return stop_waiting(window);
        // Counting down from 16, the seventeenth turn looks even if posted calls remain.
        if (post_queue().size() > 0 && turns_left > 0) return look_once_settled(window, turns_left - 1);
        // Cleared before the search, so a window still without a Tab stop can be looked at again.
        entry->looking = false;
        QWidget* first = first_tab_stop(window);
        if (first == nullptr) return;  // content that joins later looks again
        // Comes before setFocus, so focus handlers it runs find the window no longer waiting.
        stop_waiting(window);
        first->setFocus(Qt::OtherFocusReason);
    });
}

void look(WaitingWindow& entry) {
    if (std::exchange(entry.looking, true)) return;
    look_once_settled(entry.window, first_focus_settling_turns);
}

}  // namespace

void give_first_focus_once_active(QWidget* window) {
    if (!keyboard_unplaced(window)) return;
    WaitingWindow* entry = waiting_entry(window);
    if (entry == nullptr) {
        waiting_windows().push_back({window});
        entry = &waiting_windows().back();
    }
    look(*entry);
}

bool awaits_first_focus(const QWidget* window) { return window != nullptr && waiting_entry(window) != nullptr; }

void first_focus_content_changed(const QWidget* element) {
    if (waiting_windows().empty()) return;
    if (WaitingWindow* entry = waiting_entry(element->window())) look(*entry);
}

}  // namespace vuro::xaml::qt
