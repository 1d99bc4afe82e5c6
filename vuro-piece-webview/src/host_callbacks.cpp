/*
 * Receives the web view host's C callbacks and passes them on in the program's own types. Most
 * become a named event, with text and a number, for the report sink of the calling thread;
 * download notices go to their registration instead, and the certificate and request hooks return
 * an answer to the host. Host strings are copied into owned text and the work runs inside guarded,
 * so no exception crosses the C boundary.
 */
#include "vuro/webview/host_callbacks.hpp"

#include <optional>
#include <string>

#include "vuro/base/panic.hpp"
#include "vuro/base/text.hpp"
#include "vuro/webview/bridge_formats.hpp"
#include "vuro/webview/browsing.hpp"
#include "vuro/webview/content_filter.hpp"
#include "vuro/webview/download_targets.hpp"
#include "vuro/webview/page_bridge.hpp"
#include "vuro/webview/prompt_formats.hpp"

namespace vuro::webview {

namespace {

// One sink per thread: a callback on a thread where none was set drops its event silently.
WebReportSink& report_sink() {
    thread_local WebReportSink sink;
    return sink;
}

// Null reads as empty text, so callbacks that must tell the two apart test the pointer first.
std::string read_text(const char* text) { return text == nullptr ? std::string() : utf8_lossy(text); }

// The host cannot take an exception back, so a stop here ends the process.
template <class F>
void guarded(F&& body) noexcept {
    try {
        body();
    } catch (...) {
        abort_process("vuro-piece-webview: a web view callback stopped: " +
                      current_panic_message(std::current_exception()));
    }
}

void emit(VuroCtx ctx, std::string_view name, double number, std::string text) {
    guarded([&] {
        // A copy, so the handler can install another sink while it is running.
        const WebReportSink sink = report_sink();
        if (sink) sink(ctx, PieceEvent::Named{std::move(text), name, number});
    });
}

}  // namespace

void webview_set_report_sink(WebReportSink sink) { report_sink() = std::move(sink); }

extern "C" {

void webview_url_callback(VuroCtx ctx, const char* url) {
    if (url != nullptr) emit(ctx, "webview:url", 0, read_text(url));
}

void webview_kept_page_callback(VuroCtx ctx, const char* url) {
    if (url != nullptr) emit(ctx, "webview:kept-page", -13, read_text(url));
}

void webview_link_callback(VuroCtx ctx, const char* url) {
    if (url != nullptr) emit(ctx, "webview:link", -1, read_text(url));
}

void webview_new_window_callback(VuroCtx ctx, const char* url, int32_t background) {
    // Only the exact value 1 asks for a background tab; other non-zero values count as foreground.
    if (url != nullptr) emit(ctx, "webview:new-tab", -4, write_new_tab_request(read_text(url), background == 1));
}

// A null reply is still passed on, as empty text, which eval_reply_parse turns into an undecodable
// error, so the request can end. The number carries the request id; a double holds whole numbers
// exactly up to 2^53.
void webview_eval_callback(VuroCtx ctx, uint64_t request_id, const char* reply) {
    emit(ctx, "webview:eval", static_cast<double>(request_id), read_text(reply));
}

void webview_state_callback(VuroCtx ctx, const char* state) {
    if (state != nullptr) emit(ctx, "webview:state", -5, read_text(state));
}

void webview_prompt_callback(VuroCtx ctx, const char* document) {
    if (document != nullptr) emit(ctx, "webview:prompt", -11, read_text(document));
}

void webview_notice_callback(VuroCtx ctx, const char* document) {
    if (document == nullptr) return;
    std::string text = read_text(document);
    // A download outlives the tab that asked for it, so its notices go to its
    // registration, with or without a view.
    bool download = false;
    guarded([&] {
        // A document that cannot be read leaves `download` false, so it still goes out below as an
        // ordinary notice with its text unchanged.
        const JsonResult<Notice> notice = read_notice(text);
        if (const auto* report = notice ? std::get_if<DownloadNotice>(&*notice) : nullptr) {
            download = true;
            webview_download_report(*report);
        }
    });
    if (!download) emit(ctx, "webview:notice", -12, std::move(text));
}

// page_message_report decides whether the message is reported at all; without a report no event is
// sent.
void webview_page_message_hook(VuroCtx ctx, const char* message, const char* view_url, uint8_t main_frame) {
    std::optional<std::string> report;
    guarded([&] { report = page_message_report(read_text(message), read_text(view_url), main_frame != 0); });
    if (report) emit(ctx, "webview:message", -8, std::move(*report));
}

// Starts from refusal and answers 1 only when webview_certificate_allowed says so. Null arguments
// are passed to it as empty text.
int32_t webview_certificate_hook(const char* url, const char* profile_id) {
    bool allowed = false;
    guarded([&] { allowed = webview_certificate_allowed(read_text(url), read_text(profile_id)); });
    return allowed ? 1 : 0;
}

// The source argument is ignored, and the value from content_filter_hook goes back to the host
// unchanged.
int32_t webview_request_filter_hook(uint64_t filter_token, const char* url, const char* /*source*/,
                                    uint32_t resource_kind, uint8_t is_main_document, const char* method) {
    int32_t answer = 0;
    guarded([&] {
        answer = content_filter_hook(filter_token, read_text(url), static_cast<std::int32_t>(resource_kind),
                                     is_main_document != 0, read_text(method));
    });
    return answer;
}
}

void webview_install_host_callbacks() {
    vuro_webview_xaml_set_request_hooks(&webview_request_filter_hook, &webview_page_message_hook);
    vuro_webview_xaml_set_eval_callback(&webview_eval_callback);
    vuro_webview_xaml_set_state_callback(&webview_state_callback);
    vuro_webview_xaml_set_kept_page_callback(&webview_kept_page_callback);
    vuro_webview_xaml_set_report_callbacks(&webview_prompt_callback, &webview_notice_callback);
    vuro_webview_xaml_set_certificate_hook(&webview_certificate_hook);
}

}  // namespace vuro::webview
