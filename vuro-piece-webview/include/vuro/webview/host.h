/* The flat boundary between the web view piece and a native web view host.
 * The piece calls the entry points; the host reports back through plain
 * function pointers, each called on the user-interface thread with the
 * view's context token first. Texts are NUL-terminated UTF-8 and valid only
 * during the call; null reads as empty. An entry point given an unknown
 * handle, or needing an engine that is not ready, does nothing (a navigate
 * before the engine is ready replaces the initial URL).
 *
 * A page message names its sender by what the host knows, never by what the
 * message says: the view's committed URL and whether the posting frame is
 * the top-level document. */
#ifndef VURO_WEBVIEW_HOST_H
#define VURO_WEBVIEW_HOST_H

#include <stdint.h>

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*VuroWebUrlCallback)(VuroCtx ctx, const char* url);
typedef void (*VuroWebNewWindowCallback)(VuroCtx ctx, const char* url, int32_t background);
typedef void (*VuroWebEvalCallback)(VuroCtx ctx, uint64_t request_id, const char* reply);
typedef void (*VuroWebStateCallback)(VuroCtx ctx, const char* state);
/* 0 allows the request; any other answer blocks it. */
typedef int32_t (*VuroWebRequestFilterHook)(uint64_t filter_token, const char* url, const char* source,
                                            uint32_t resource_kind, uint8_t is_main_document, const char* method);
typedef void (*VuroWebPageMessageHook)(VuroCtx ctx, const char* message, const char* view_url, uint8_t main_frame);
/* A prompt report or a notice, as the JSON documents the piece reads. */
typedef void (*VuroWebReportCallback)(VuroCtx ctx, const char* document);
/* 1 lets a page of the profile `profile_id` load past a failed certificate
 * check of `url`; any other answer refuses it. */
typedef int32_t (*VuroWebCertificateHook)(const char* url, const char* profile_id);

/* Sets what the engine reads from the environment as it starts. A process
 * calls it before it starts its first thread: adding to the environment
 * while another thread reads it lets that thread read freed memory. Safe to
 * call twice. */
void vuro_webview_prepare_environment(void);
/* Registers the URL schemes the host serves; a host that needs them must be
 * given this before the application object exists. Safe to call twice. */
void vuro_webview_register_url_schemes(void);
/* Ends every page and profile once the event loop has ended, so what the
 * engine keeps in memory (cookies, site storage) is written out before the
 * process ends without the engine's own shutdown. */
void vuro_webview_end_profiles(void);
/* Clears a persistent profile's browsing data (cookies, cache, visited
 * links, site storage) by the id and folder its views are made with, with no
 * view of it needed; site storage the engine holds open goes when the
 * profile is next made. 1 when cleared or marked for clearing, else 0. */
int32_t vuro_webview_clear_profile(const char* profile_id, const char* user_data_folder);

VuroXamlHandle vuro_webview_xaml_new(const char* initial_url, VuroCtx ctx, VuroWebUrlCallback on_url,
                                     const char* staged_site_folder, const char* staged_site_entry,
                                     const char* asset_folder, VuroWebUrlCallback on_link, uint8_t transparent,
                                     uintptr_t keep_key, const char* profile_name, const char* user_data_folder,
                                     uint8_t private_mode, uint64_t resource_host_id, const char* resource_base_url);
/* Makes the view's engine now rather than on a later turn: sent once the
 * view's settings and event handlers are in place. A view that has its
 * engine, or that failed to get one, is left as it is. */
void vuro_webview_xaml_start(VuroXamlHandle view);
void vuro_webview_xaml_destroy(VuroXamlHandle view);
void vuro_webview_xaml_navigate(VuroXamlHandle view, const char* url);
void vuro_webview_xaml_go_back(VuroXamlHandle view);
void vuro_webview_xaml_go_forward(VuroXamlHandle view);
void vuro_webview_xaml_stop(VuroXamlHandle view);
void vuro_webview_xaml_reload(VuroXamlHandle view);
void vuro_webview_xaml_force_reload(VuroXamlHandle view);
void vuro_webview_xaml_post_json(VuroXamlHandle view, const char* json);
void vuro_webview_xaml_report_state(VuroXamlHandle view);
void vuro_webview_xaml_set_zoom(VuroXamlHandle view, double zoom);
void vuro_webview_xaml_set_script_enabled(VuroXamlHandle view, uint8_t enabled);
void vuro_webview_xaml_apply_settings(VuroXamlHandle view, double zoom, uint8_t scripts_enabled);
/* The user agent the pages of the view's profile send and read, set before
 * its first page loads; empty gives back the engine's own. */
void vuro_webview_xaml_set_user_agent(VuroXamlHandle view, const char* user_agent);
void vuro_webview_xaml_set_content_filter(VuroXamlHandle view, uint64_t filter_token, const char* page_scripts_json);
void vuro_webview_xaml_set_new_window_handler(VuroXamlHandle view, const char* first_label, const char* second_label,
                                              VuroWebNewWindowCallback on_new_window);
void vuro_webview_xaml_set_request_hooks(VuroWebRequestFilterHook filter, VuroWebPageMessageHook message);
void vuro_webview_xaml_set_eval_callback(VuroWebEvalCallback callback);
void vuro_webview_xaml_set_state_callback(VuroWebStateCallback callback);
/* A load that ended without showing a new page (handed over as a download,
 * stopped or refused before its page came) reports the page the view still
 * shows through this callback, in place of the view's URL callback; a view
 * that never showed a page reports the empty text. */
void vuro_webview_xaml_set_kept_page_callback(VuroWebUrlCallback callback);
void vuro_webview_xaml_eval(VuroXamlHandle view, uint64_t request_id, const char* script);
/* Prompts: the host reports each one (script dialog, sign-in, file choice,
 * download) and waits for its answer by id; notices need none. A host that
 * raises neither ignores answers. */
void vuro_webview_xaml_set_report_callbacks(VuroWebReportCallback on_prompt, VuroWebReportCallback on_notice);
void vuro_webview_xaml_answer_prompt(VuroXamlHandle view, uint64_t prompt_id, const char* answer_json);
/* Cancels the download the host started on the download prompt `prompt_id`;
 * a finished or unknown one is left alone. A download outlives its view: its
 * notices keep coming after the view is gone, with a context of 0. */
void vuro_webview_xaml_cancel_download(uint64_t prompt_id);
/* Asked before an overridable certificate error is let through; without a
 * hook every certificate error is refused. */
void vuro_webview_xaml_set_certificate_hook(VuroWebCertificateHook hook);

#ifdef __cplusplus
}
#endif

#endif
