/*
 * Finds the browser for a settings action: one in the current scope wins, else the one last set on
 * this thread.
 */
#include "settings/settings_browser.hpp"

#include <utility>

#include "browser/page_tasks.hpp"

namespace pellix {
namespace {

thread_local std::optional<Browser> window_browser;

}  // namespace

void settings_browser_set(std::optional<Browser> browser) { window_browser = std::move(browser); }

std::optional<Browser> settings_browser() {
    if (auto in_scope = browser_find_state_in_scope()) return in_scope;
    return window_browser;
}

}  // namespace pellix
