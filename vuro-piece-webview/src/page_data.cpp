#include "vuro/webview/page_data.hpp"

#include <string>

#include "vuro/base/json_write.hpp"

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

EvalFuture webview_clear_browsing_data(const WebViewHandle& handle) {
    return webview_web_data_request(handle, "clear", "", "");
}

}  // namespace vuro::webview
