/*
 * Answers the flat C entry points with plain bookkeeping: a call appends its line to one shared
 * log and, where a test needs it later, stores a value or callback in one process-wide state. The
 * report, post and ask functions run the other way, looking a view up by handle and calling the
 * stored callback with that view's context. A view therefore has to be created, and the matching
 * callback set, before a report has any effect. Nothing is loaded or answered by itself; the test
 * raises each outcome. There is no locking.
 */
#include "vuro/webview/fake_host.hpp"

#include <fmt/format.h>

#include <deque>

#include "vuro/base/json_write.hpp"

namespace vuro::webview::testing {

namespace {

// Holds what the entry points register for the host as a whole; the address, link and new-window
// callbacks belong to a single view and sit in FakeWebView instead.
struct FakeState {
    // Entries are not erased on destroy, so a handle keeps its meaning and numbers are not reused
    // before a reset. A deque keeps element addresses stable across push_back, so a pointer from
    // fake_web_view stays good when more views are created, even from inside a callback.
    std::deque<FakeWebView> views;  // handle n is views[n - 1]
    std::vector<std::string> calls;
    VuroWebRequestFilterHook filter = nullptr;
    VuroWebPageMessageHook message = nullptr;
    VuroWebEvalCallback eval = nullptr;
    VuroWebStateCallback state = nullptr;
    VuroWebUrlCallback kept_page = nullptr;
    VuroWebReportCallback prompt = nullptr;
    VuroWebReportCallback notice = nullptr;
    VuroWebCertificateHook certificate = nullptr;
};

FakeState& fake() {
    static FakeState state;
    return state;
}

// A handle is just a small integer cast to the pointer type, so it must never be dereferenced.
std::uintptr_t number_of(VuroXamlHandle view) { return reinterpret_cast<std::uintptr_t>(view); }

// Null is written as an empty string, so the log cannot tell a null argument from an empty one.
std::string quoted(const char* text) {
    std::string out;
    json_append_string(out, text == nullptr ? "" : text);
    return out;
}

template <class... A>
void record(fmt::format_string<A...> f, A&&... args) {
    fake().calls.push_back(fmt::format(f, std::forward<A>(args)...));
}

// Gives null for an unknown handle and for a destroyed view, so late reports and late changes to a
// destroyed view are dropped.
FakeWebView* live_view(VuroXamlHandle view) {
    FakeWebView* found = fake_web_view(view);
    return found != nullptr && !found->destroyed ? found : nullptr;
}

}  // namespace

// This is the live list, not a copy, so a test may clear it between steps without losing views or
// callbacks.
std::vector<std::string>& fake_web_calls() { return fake().calls; }

// Handles start at 1 again afterwards, and pointers obtained from fake_web_view are no longer
// valid.
void fake_web_reset() { fake() = FakeState{}; }

// Destroyed views are still returned, so a test can inspect them. With two views, handle 2 gives
// views[1], while 0 and 3 give null.
FakeWebView* fake_web_view(VuroXamlHandle view) {
    const std::uintptr_t n = number_of(view);
    if (n == 0 || n > fake().views.size()) return nullptr;
    return &fake().views[n - 1];
}

void fake_web_report_prompt(VuroXamlHandle view, const char* document) {
    if (auto* v = live_view(view); v && fake().prompt) fake().prompt(v->ctx, document);
}

void fake_web_report_notice(VuroXamlHandle view, const char* document) {
    if (auto* v = live_view(view); v && fake().notice) fake().notice(v->ctx, document);
}

// Uses context 0 in place of a view's and skips the live-view check, but shares the notice
// callback with fake_web_report_notice.
void fake_web_report_download(const char* document) {
    if (fake().notice) fake().notice(0, document);
}

std::int32_t fake_web_ask_certificate(const char* url, const char* profile_id) {
    return fake().certificate ? fake().certificate(url, profile_id) : 0;
}

// Leaves the view's stored url alone; only navigate changes it, so a later posted message still
// carries the last navigated address as its sender.
void fake_web_report_url(VuroXamlHandle view, const char* url) {
    if (auto* v = live_view(view); v && v->on_url) v->on_url(v->ctx, url);
}

void fake_web_report_kept_page(VuroXamlHandle view, const char* url) {
    if (auto* v = live_view(view); v && fake().kept_page) fake().kept_page(v->ctx, url);
}

void fake_web_report_link(VuroXamlHandle view, const char* url) {
    if (auto* v = live_view(view); v && v->on_link) v->on_link(v->ctx, url);
}

void fake_web_report_new_window(VuroXamlHandle view, const char* url, int32_t background) {
    if (auto* v = live_view(view); v && v->on_new_window) v->on_new_window(v->ctx, url, background);
}

void fake_web_report_state(VuroXamlHandle view, const char* state) {
    if (auto* v = live_view(view); v && fake().state) fake().state(v->ctx, state);
}

// The request id is passed on as given and is not matched against the recorded eval calls.
void fake_web_report_eval(VuroXamlHandle view, std::uint64_t request_id, const char* reply) {
    if (auto* v = live_view(view); v && fake().eval) fake().eval(v->ctx, request_id, reply);
}

// The sender pointer refers to the view's own string, so it holds only until that view navigates
// again.
void fake_web_post_message(VuroXamlHandle view, const char* message, bool main_frame) {
    if (auto* v = live_view(view); v && fake().message) fake().message(v->ctx, message, v->url.c_str(), main_frame);
}

// The token goes to the hook unchanged and is not compared with the one given to
// set_content_filter.
std::int32_t fake_web_ask_filter(std::uint64_t token, const char* url, std::uint32_t kind, bool main_document,
                                 const char* method) {
    return fake().filter ? fake().filter(token, url, "", kind, main_document ? 1 : 0, method) : 0;
}

}  // namespace vuro::webview::testing

using namespace vuro::webview::testing;

extern "C" {

// Arguments with commented-out names are neither stored nor logged. The new-window callback stays
// null until set_new_window_handler is called.
VuroXamlHandle vuro_webview_xaml_new(const char* initial_url, VuroCtx ctx, VuroWebUrlCallback on_url,
                                     const char* /*staged_site_folder*/, const char* /*staged_site_entry*/,
                                     const char* asset_folder, VuroWebUrlCallback on_link, uint8_t /*transparent*/,
                                     uintptr_t /*keep_key*/, const char* /*profile_name*/,
                                     const char* /*user_data_folder*/, uint8_t /*private_mode*/,
                                     uint64_t resource_host_id, const char* resource_base_url) {
    FakeWebView view;
    view.ctx = ctx;
    view.on_url = on_url;
    view.on_link = on_link;
    view.url = initial_url == nullptr ? "" : initial_url;
    view.resource_host_id = resource_host_id;
    view.resource_base_url = resource_base_url == nullptr ? "" : resource_base_url;
    view.asset_folder = asset_folder == nullptr ? "" : asset_folder;
    fake().views.push_back(std::move(view));
    record("new({},{})", quoted(initial_url), fake().views.size());
    return reinterpret_cast<VuroXamlHandle>(static_cast<std::uintptr_t>(fake().views.size()));
}

void vuro_webview_xaml_start(VuroXamlHandle view) { record("start({})", number_of(view)); }

// The call is logged even for an unknown or already destroyed view, so a double destroy shows up
// as two lines.
void vuro_webview_xaml_destroy(VuroXamlHandle view) {
    record("destroy({})", number_of(view));
    if (auto* v = live_view(view)) v->destroyed = true;
}

// Raises no address report; a test that wants one calls fake_web_report_url itself.
void vuro_webview_xaml_navigate(VuroXamlHandle view, const char* url) {
    record("navigate({},{})", number_of(view), quoted(url));
    if (auto* v = live_view(view)) v->url = url == nullptr ? "" : url;
}

// This and the next four calls only log; the stored url does not move, as there is no history.
void vuro_webview_xaml_go_back(VuroXamlHandle view) { record("go_back({})", number_of(view)); }
void vuro_webview_xaml_go_forward(VuroXamlHandle view) { record("go_forward({})", number_of(view)); }
void vuro_webview_xaml_stop(VuroXamlHandle view) { record("stop({})", number_of(view)); }
void vuro_webview_xaml_reload(VuroXamlHandle view) { record("reload({})", number_of(view)); }
void vuro_webview_xaml_force_reload(VuroXamlHandle view) { record("force_reload({})", number_of(view)); }
void vuro_webview_xaml_post_json(VuroXamlHandle view, const char* json) {
    record("post_json({},{})", number_of(view), quoted(json));
}
void vuro_webview_xaml_report_state(VuroXamlHandle view) { record("report_state({})", number_of(view)); }
void vuro_webview_xaml_set_zoom(VuroXamlHandle view, double zoom) { record("set_zoom({},{})", number_of(view), zoom); }
// fmt prints a uint8_t as a number, so enabling scripts on view 1 logs set_script_enabled(1,1).
void vuro_webview_xaml_set_script_enabled(VuroXamlHandle view, uint8_t enabled) {
    record("set_script_enabled({},{})", number_of(view), enabled);
}
void vuro_webview_xaml_apply_settings(VuroXamlHandle view, double zoom, uint8_t scripts_enabled) {
    record("apply_settings({},{},{})", number_of(view), zoom, scripts_enabled);
}
void vuro_webview_xaml_set_user_agent(VuroXamlHandle view, const char* user_agent) {
    record("set_user_agent({},{})", number_of(view), quoted(user_agent));
}
void vuro_webview_xaml_set_content_filter(VuroXamlHandle view, uint64_t filter_token, const char* page_scripts_json) {
    record("set_content_filter({},{},{})", number_of(view), filter_token, quoted(page_scripts_json));
}
// The callback is kept per view and left out of the log, which shows only the labels.
void vuro_webview_xaml_set_new_window_handler(VuroXamlHandle view, const char* first_label, const char* second_label,
                                              VuroWebNewWindowCallback on_new_window) {
    record("set_new_window_handler({},{},{})", number_of(view), quoted(first_label), quoted(second_label));
    if (auto* v = live_view(view)) v->on_new_window = on_new_window;
}
// Both hooks are replaced together, so passing null for one removes it.
void vuro_webview_xaml_set_request_hooks(VuroWebRequestFilterHook filter, VuroWebPageMessageHook message) {
    record("set_request_hooks()");
    fake().filter = filter;
    fake().message = message;
}
void vuro_webview_xaml_set_eval_callback(VuroWebEvalCallback callback) {
    record("set_eval_callback()");
    fake().eval = callback;
}
void vuro_webview_xaml_set_state_callback(VuroWebStateCallback callback) {
    record("set_state_callback()");
    fake().state = callback;
}
void vuro_webview_xaml_set_kept_page_callback(VuroWebUrlCallback callback) {
    record("set_kept_page_callback()");
    fake().kept_page = callback;
}
// No reply follows; the test sends it through fake_web_report_eval.
void vuro_webview_xaml_eval(VuroXamlHandle view, uint64_t request_id, const char* script) {
    record("eval({},{},{})", number_of(view), request_id, quoted(script));
}
void vuro_webview_xaml_set_report_callbacks(VuroWebReportCallback on_prompt, VuroWebReportCallback on_notice) {
    record("set_report_callbacks()");
    fake().prompt = on_prompt;
    fake().notice = on_notice;
}
void vuro_webview_xaml_answer_prompt(VuroXamlHandle view, uint64_t prompt_id, const char* answer_json) {
    record("answer_prompt({},{},{})", number_of(view), prompt_id, quoted(answer_json));
}
void vuro_webview_xaml_cancel_download(uint64_t prompt_id) { record("cancel_download({})", prompt_id); }
void vuro_webview_xaml_set_certificate_hook(VuroWebCertificateHook hook) {
    record("set_certificate_hook()");
    fake().certificate = hook;
}
// These three leave no line in the log, so tests cannot observe them there.
void vuro_webview_prepare_environment(void) {}
void vuro_webview_register_url_schemes(void) {}
void vuro_webview_end_profiles(void) {}
// Returns 1 whatever the arguments, and touches nothing on disk.
int32_t vuro_webview_clear_profile(const char* profile_id, const char* user_data_folder) {
    record("clear_profile({},{})", quoted(profile_id), quoted(user_data_folder));
    return 1;
}
}
