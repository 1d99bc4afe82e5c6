/*
 * Sends page data requests through the eval channel as a fixed prefix followed by JSON, and clears
 * a stored profile through the host library. The request helpers all end in webview_web_data, so
 * their results arrive through the same future as any evaluation.
 */
#include "vuro/webview/page_data.hpp"

#include <string>

#include "boundary_text.hpp"
#include "vuro/base/json_write.hpp"
#include "vuro/webview/host.h"
#include "vuro/webview/web_view_piece.hpp"

namespace vuro::webview {

EvalFuture webview_web_data(const WebViewHandle& handle, const JsonValue& request) {
    std::string text(kPageDataPrefix);
    json_append(text, request);
    return webview_eval_raw(handle, std::move(text));
}

EvalFuture webview_web_data_request(const WebViewHandle& handle, std::string_view operation, std::string_view url,
                                    std::string_view cookie) {
    JsonMap request;
    request.emplace("cookie", JsonValue(cookie));
    request.emplace("operation", JsonValue(operation));
    request.emplace("url", JsonValue(url));
    return webview_web_data(handle, JsonValue(request));
}

// Clearing concerns no single page, so the url and cookie fields are sent empty.
EvalFuture webview_clear_browsing_data(const WebViewHandle& handle) {
    return webview_web_data_request(handle, "clear", "", "");
}

// An absent folder is passed as an empty string. Both temporaries behind the c_str pointers live
// until the call returns.
bool webview_clear_profile_data(std::string_view profile_name, const std::optional<std::string>& user_data_folder) {
    const std::string id = webview_profile_id(profile_name, user_data_folder, false);
    return vuro_webview_clear_profile(id.c_str(), detail::boundary_text(user_data_folder.value_or("")).c_str()) != 0;
}

}  // namespace vuro::webview
