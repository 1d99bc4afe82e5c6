#include "browser/sign_in_prompts.hpp"

#include <utility>

#include "vuro/base/ref_cell.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

namespace wv = vuro::webview;

struct PendingPrompt {
    std::uint64_t id = 0;
    wv::PromptResponder responder;
    TabId tab = 0;
};

struct PendingSignIn {
    std::uint64_t counter = 0;
    // Taking the responder out of the cell before it answers keeps the
    // answer (which may run program code) outside the borrow.
    vuro::RefCell<std::optional<PendingPrompt>> held;
};

PendingSignIn& pending() {
    thread_local PendingSignIn slot;
    return slot;
}

}  // namespace

std::uint64_t signin_current_prompt_id() { return pending().counter; }

void signin_pending_replace(std::uint64_t id, wv::PromptResponder responder, TabId tab) {
    std::optional<PendingPrompt> previous;
    {
        auto held = pending().held.borrow_mut();
        if (held->has_value()) previous.emplace(std::move(**held));
        held->reset();
        held->emplace(PendingPrompt{id, std::move(responder), tab});
    }
    previous.reset();  // the dropped responder answers its prompt empty
}

std::optional<wv::PromptResponder> signin_pending_take(std::uint64_t id) {
    std::optional<PendingPrompt> taken;
    {
        auto held = pending().held.borrow_mut();
        if (!held->has_value() || (*held)->id != id) return std::nullopt;
        taken.emplace(std::move(**held));
        held->reset();
    }
    return std::move(taken->responder);
}

void signin_prompt_answer(wv::PromptResponder responder, std::string user, std::string password) {
    wv::PromptAnswer answer;
    answer.ok = true;
    answer.user = std::move(user);
    answer.password = std::move(password);
    std::move(responder).respond(std::move(answer));
}

void browser_sign_in_prompt_handler(const Browser& browser, wv::AuthRequest request, wv::PromptResponder responder,
                                    TabId tab) {
    // A page behind another tab asks as its Cancel would be answered, as its
    // script dialogs are: the sheet would stand over the tab in front, in
    // the name of a site not shown, taking the keyboard from what the user
    // is typing there, and every page would wait on it meanwhile. Shown
    // again, the page asks anew on a reload.
    const std::optional<std::string> selected = browser.selected_key.get_untracked();
    if (!selected || browser_parse_tab_key(*selected) != tab) return std::move(responder).dismiss();
    const std::uint64_t id = ++pending().counter;
    signin_pending_replace(id, std::move(responder), tab);
    vuro::reactive_batch([&] {
        browser.sign_in_request.set(std::move(request));
        browser.sheet.set(1);
    });
}

void browser_sign_in_page_gone(const Browser& browser, TabId tab) {
    std::optional<PendingPrompt> dropped;
    {
        auto held = pending().held.borrow_mut();
        if (!held->has_value() || (*held)->tab != tab) return;
        dropped.emplace(std::move(**held));
        held->reset();
    }
    dropped.reset();
    // The window may be going as well.
    if (vuro::untrack([&] { return browser.sheet.try_get(); }) == 1) browser.sheet.set(0);
}

void browser_sign_in_tab_shown(const Browser& browser, std::optional<TabId> shown) {
    {
        const auto held = pending().held.borrow();
        if (!held->has_value() || std::optional<TabId>((*held)->tab) == shown) return;
    }
    if (vuro::untrack([&] { return browser.sheet.try_get(); }) == 1) browser.sheet.set(0);
}

void browser_sign_in_submit(const Browser& browser, std::uint64_t id, const vuro::Signal<std::string>& user,
                            const vuro::Signal<std::string>& password) {
    if (auto responder = signin_pending_take(id)) {
        signin_prompt_answer(std::move(*responder), user.get_untracked(), password.get_untracked());
    }
    browser.sheet.set(0);
}

}  // namespace pellix
