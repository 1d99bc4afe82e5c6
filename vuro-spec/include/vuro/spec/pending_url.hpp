// Process-wide slots shared by the framework's layers without depending on one
// another: the pending URL (a URL from outside that no handler took) with its
// arrival callback, and the failure hook that native callback guards call
// after containing a failure. Any thread may use them; no callback ever runs
// under the slot's lock, so the arrival callback may itself take the URL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vuro/base/callables.hpp"

namespace vuro {

// Stores a non-empty URL (replacing one still pending), then calls the
// arrival callback on this thread when one is set. An empty URL is ignored.
void spec_set_pending_url(std::string_view url);
// What follows the first "://" (scheme and separator dropped), so that
// "app://settings/about" and "settings/about" name one route; a text
// without "://" is returned as it is.
std::string_view spec_url_normalize(std::string_view url);
std::optional<std::string> spec_take_pending_url();
std::optional<std::string> spec_peek_pending_url();

// Sets the arrival callback once; later calls have no effect.
void spec_url_callback_set(SharedFn<void()> callback);

// Sets the failure hook once; later calls have no effect.
void spec_set_failure_hook(SharedFn<void()> hook);
// The failure hook, or null while none is set.
const SharedFn<void()>* spec_failure_hook();

}  // namespace vuro
