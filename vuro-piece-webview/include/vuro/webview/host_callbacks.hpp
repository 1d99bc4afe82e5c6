// The callbacks the piece hands to the native host. Each copies its texts at
// once (they are valid only during the call), repairs ill-formed UTF-8, and
// turns the report into a named event on the view's node:
//
//   "webview:url" 0, "webview:link" -1, "webview:new-tab" -4,
//   "webview:kept-page" -13,
//   "webview:state" -5, "webview:message" -8, "webview:prompt" -11,
//   "webview:notice" -12, "webview:eval" <request id>.
//
// Events go to the report sink of the user-interface thread; without one
// they are dropped. A stop inside a callback must not cross into the host,
// so it ends the process.
#pragma once

#include <cstdint>

#include "vuro/base/callables.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/webview/host.h"

namespace vuro::webview {

// Receives (node context, event); set by the piece's mount.
using WebReportSink = SharedFn<void(VuroCtx, PieceEvent::Named)>;
void webview_set_report_sink(WebReportSink sink);

extern "C" {
void webview_url_callback(VuroCtx ctx, const char* url);
void webview_link_callback(VuroCtx ctx, const char* url);
void webview_new_window_callback(VuroCtx ctx, const char* url, int32_t background);
void webview_eval_callback(VuroCtx ctx, uint64_t request_id, const char* reply);
void webview_state_callback(VuroCtx ctx, const char* state);
void webview_kept_page_callback(VuroCtx ctx, const char* url);
void webview_prompt_callback(VuroCtx ctx, const char* document);
void webview_notice_callback(VuroCtx ctx, const char* document);
void webview_page_message_hook(VuroCtx ctx, const char* message, const char* view_url, uint8_t main_frame);
int32_t webview_certificate_hook(const char* url, const char* profile_id);
int32_t webview_request_filter_hook(uint64_t filter_token, const char* url, const char* source, uint32_t resource_kind,
                                    uint8_t is_main_document, const char* method);
}

// Hands the process-wide callbacks to the host; done once, at the first
// creation of a web view.
void webview_install_host_callbacks();

}  // namespace vuro::webview
