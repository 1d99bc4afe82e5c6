// A recording web view host for tests: implements the flat boundary, keeps
// every entry point call in order as a line of text, and lets a test raise
// what a real host would report (page address, links, new windows, state,
// evaluation replies, page messages, filter questions). Test code only;
// user-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vuro/webview/host.h"

namespace vuro::webview::testing {

struct FakeWebView {
    VuroCtx ctx = 0;
    VuroWebUrlCallback on_url = nullptr;
    VuroWebUrlCallback on_link = nullptr;
    VuroWebNewWindowCallback on_new_window = nullptr;
    std::string url;  // initial URL, then the last navigation
    std::uint64_t resource_host_id = 0;
    std::string resource_base_url;
    std::string asset_folder;
    bool destroyed = false;
};

// Entry point calls, oldest first: `navigate(1,"https://a/")`; texts quoted as
// JSON strings, handles by number.
std::vector<std::string>& fake_web_calls();
// Forgets every view, call and hook.
void fake_web_reset();
// The view behind a handle; null for a handle the fake never gave out.
FakeWebView* fake_web_view(VuroXamlHandle view);

// Raising reports as the host would; each does nothing without its callback.
void fake_web_report_url(VuroXamlHandle view, const char* url);
void fake_web_report_kept_page(VuroXamlHandle view, const char* url);
void fake_web_report_link(VuroXamlHandle view, const char* url);
void fake_web_report_new_window(VuroXamlHandle view, const char* url, int32_t background);
void fake_web_report_state(VuroXamlHandle view, const char* state);
void fake_web_report_prompt(VuroXamlHandle view, const char* document);
void fake_web_report_notice(VuroXamlHandle view, const char* document);
// A download's notice as the host sends it once the view that asked is gone.
void fake_web_report_download(const char* document);
void fake_web_report_eval(VuroXamlHandle view, std::uint64_t request_id, const char* reply);
// The page of the view posted `message`; the sender is the view's own URL.
void fake_web_post_message(VuroXamlHandle view, const char* message, bool main_frame);
// The answer of the request-filter hook; 0 without one.
std::int32_t fake_web_ask_filter(std::uint64_t token, const char* url, std::uint32_t kind, bool main_document,
                                 const char* method);
// The answer of the certificate hook for a failed check of `url` in the
// profile `profile_id`; 0 without one.
std::int32_t fake_web_ask_certificate(const char* url, const char* profile_id);

}  // namespace vuro::webview::testing
