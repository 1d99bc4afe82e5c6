// Sign-in prompts of the pages: the one pending prompt of this thread and
// the handler that stores a prompt and asks for the sheet. A prompt goes
// exactly one way: answered by the sheet, dismissed when the sheet built
// for it goes away, or answered empty when a newer prompt replaces it or
// the page that asked goes (its sheet then closes).
// User-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "browser/browser_state.hpp"
#include "vuro/webview/prompts.hpp"

namespace pellix {

// The id of the newest prompt this thread has seen; the first prompt is 1.
std::uint64_t signin_current_prompt_id();
// Stores the prompt of the tab's page, dropping (so answering empty) the one held before.
void signin_pending_replace(std::uint64_t id, vuro::webview::PromptResponder responder, TabId tab);
// The held prompt when it has this id; the slot is left empty then.
std::optional<vuro::webview::PromptResponder> signin_pending_take(std::uint64_t id);

// Accepts the prompt with the user name and password.
void signin_prompt_answer(vuro::webview::PromptResponder responder, std::string user, std::string password);

// The sign-in prompt of the tab's page: stored under a new id, then the sheet is asked for.
void browser_sign_in_prompt_handler(const Browser& browser, vuro::webview::AuthRequest request,
                                    vuro::webview::PromptResponder responder, TabId tab);
// The tab's page is gone (closed or unloaded): the prompt it asked is
// dropped and its sheet closes, which would answer nothing.
void browser_sign_in_page_gone(const Browser& browser, TabId tab);
// Another tab is shown: the sheet of the page left behind closes as its
// Cancel closes it, rather than stand over a page that did not ask.
void browser_sign_in_tab_shown(const Browser& browser, std::optional<TabId> shown);

// Answers the prompt `id` (when it is still the held one) and closes the sheet.
void browser_sign_in_submit(const Browser& browser, std::uint64_t id, const vuro::Signal<std::string>& user,
                            const vuro::Signal<std::string>& password);

}  // namespace pellix
