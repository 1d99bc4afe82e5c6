// Page-data requests: reading and changing what belongs to a page without
// page script (navigation state, a snapshot, cookies, clearing the profile's
// data). Each rides on evaluation: the text "vuro-web-data:" and a JSON
// object, with its own request id and the same reply framing; the host
// recognises the prefix and answers from the engine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vuro/base/json_value.hpp"
#include "vuro/webview/eval.hpp"

namespace vuro::webview {

inline constexpr std::string_view kPageDataPrefix = "vuro-web-data:";

EvalFuture webview_web_data(const WebViewHandle& handle, const JsonValue& request);
// {"cookie":..,"operation":..,"url":..}
EvalFuture webview_web_data_request(const WebViewHandle& handle, std::string_view operation, std::string_view url,
                                    std::string_view cookie);
EvalFuture webview_clear_browsing_data(const WebViewHandle& handle);
// The same for a persistent profile, named as its views are (name and
// folder), when none of its pages is open to carry the request; false when
// the host could not clear it.
bool webview_clear_profile_data(std::string_view profile_name, const std::optional<std::string>& user_data_folder);

}  // namespace vuro::webview
