// The joins between the web view and the rest of the browser: the request
// filter every page view gets, so that the blocker sees each request (in its
// public form, also in fixture mode); the reading of stored filter lists
// into compile inputs; and the debug forms of the errors that end up in
// failure messages and logs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pellix/adblock/blocker/blocker.hpp"
#include "vuro/persistence/db_error.hpp"
#include "vuro/webview/bridge_formats.hpp"
#include "vuro/webview/content_filter.hpp"

namespace pellix {

// What the blocker decides a request by; true blocks it.
using RequestCheck = vuro::SharedFn<bool(const BlockRequest&)>;

// The filter for one page view: with a fixture base, addresses under it are
// turned back into their public form first; a main-frame request is
// checked as a document whatever its kind.
vuro::webview::RequestFilter library_request_filter_with(RequestCheck check, std::optional<std::string> fixture_base);
// The same over the blocker and this process's fixture mode.
vuro::webview::RequestFilter library_request_filter(Blocker blocker);

struct ListCompileInput {
    std::string id;
    std::string label;
    std::shared_ptr<const std::string> bytes;
};

// None when the file cannot be read; the error is not reported.
std::optional<ListCompileInput> library_stored_list_read(const StoredList& entry, std::string_view label);

// "ContentRulesError { id: \"...\", message: \"...\" }"
std::string library_content_rules_error_debug(const vuro::webview::ContentRulesError& error);

}  // namespace pellix
