// The class of a failed page load, from the web engine's network error
// number: what the browser's error view tells the user. Every number falls
// in exactly one class; numbers the engine may add later read as their
// range's class (connection for 100-199, certificate for 200-299), else other.
#pragma once

#include <string_view>

#include "vuro/webview/prompt_formats.hpp"

namespace vuro::webview {

// `net_error` may come negative (the engine's form) or positive.
LoadErrorKind net_error_load_kind(int net_error);

// The kind's string in load-error notices ("host-not-found", ...).
std::string_view load_error_kind_text(LoadErrorKind kind);

}  // namespace vuro::webview
