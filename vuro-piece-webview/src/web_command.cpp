/*
 * Carries web commands to the native view and describes them for the trace log. Dispatch logs the
 * summary first, then visits the command's variant and makes the matching call on the view. Text
 * passes through boundary_text on its way out, and the resulting temporary lasts until the call
 * returns, so the pointer handed over is good for that call alone.
 */
#include "vuro/webview/web_command.hpp"

#include <fmt/format.h>

#include "boundary_text.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/webview/bridge_formats.hpp"
#include "vuro/webview/host.h"

namespace vuro::webview {

namespace {

constexpr std::string_view kWebCommandLog = "vuro_piece_webview::xaml_impl";

using detail::boundary_text;

}  // namespace

// The generic branch at the end accepts the kinds without a native call here, such as
// SetContentRules and MediaAnswer: they are logged and then dropped. An exact type wins over the
// generic branch, so its position does not matter. A newly added kind would land there silently.
void dispatch_web_command(VuroXamlHandle view, const WebCommand& command) {
    log_trace(kWebCommandLog, "vuro-piece-webview: {}", web_command_summary(command));
    std::visit(
        Overloaded{
            [&](const WebCommand::Navigate& c) { vuro_webview_xaml_navigate(view, boundary_text(c.url).c_str()); },
            [&](const WebCommand::Back&) { vuro_webview_xaml_go_back(view); },
            [&](const WebCommand::Forward&) { vuro_webview_xaml_go_forward(view); },
            [&](const WebCommand::Stop&) { vuro_webview_xaml_stop(view); },
            [&](const WebCommand::Reload&) { vuro_webview_xaml_reload(view); },
            [&](const WebCommand::HardReload&) { vuro_webview_xaml_force_reload(view); },
            [&](const WebCommand::Evaluate& c) {
                vuro_webview_xaml_eval(view, c.request_id, boundary_text(c.script).c_str());
            },
            [&](const WebCommand::ReportState&) { vuro_webview_xaml_report_state(view); },
            [&](const WebCommand::Start&) { vuro_webview_xaml_start(view); },
            [&](const WebCommand::SetZoom& c) { vuro_webview_xaml_set_zoom(view, c.zoom); },
            [&](const WebCommand::SetScriptsEnabled& c) {
                vuro_webview_xaml_set_script_enabled(view, c.enabled ? 1 : 0);
            },
            [&](const WebCommand::Reply& c) {
                // The id and the value are first written into one text by write_reply, and that
                // text is what gets posted.
                vuro_webview_xaml_post_json(view, boundary_text(write_reply(c.request_id, c.value)).c_str());
            },
            [&](const WebCommand::PromptAnswer& c) {
                vuro_webview_xaml_answer_prompt(view, c.request_id, boundary_text(c.answer_json).c_str());
            },
            [](const auto&) {},
        },
        command.value);
}

// Gives sizes in place of URLs, scripts, replies and prompt answers, so page data stays out of the
// log. There is no generic branch, so a new command kind does not compile until it has a summary.
std::string web_command_summary(const WebCommand& command) {
    return std::visit(
        Overloaded{
            [](const WebCommand::Navigate& c) { return fmt::format("navigate ({} bytes)", c.url.size()); },
            [](const WebCommand::Back&) { return std::string("back"); },
            [](const WebCommand::Forward&) { return std::string("forward"); },
            [](const WebCommand::Stop&) { return std::string("stop"); },
            [](const WebCommand::Reload&) { return std::string("reload"); },
            [](const WebCommand::HardReload&) { return std::string("hard reload"); },
            [](const WebCommand::Evaluate& c) {
                // A script of 12 bytes under request 3 reads "evaluate #3 (12 bytes)".
                return fmt::format("evaluate #{} ({} bytes)", c.request_id, c.script.size());
            },
            [](const WebCommand::ReportState&) { return std::string("report state"); },
            [](const WebCommand::Start&) { return std::string("start"); },
            [](const WebCommand::SetZoom& c) { return fmt::format("set zoom {}", c.zoom); },
            [](const WebCommand::SetPlatformFlag& c) { return fmt::format("set platform flag {}", c.on); },
            [](const WebCommand::SetScriptsEnabled& c) { return fmt::format("set scripts enabled {}", c.enabled); },
            [](const WebCommand::SetContentRules& c) { return fmt::format("set content rules ({})", c.rules.size()); },
            [](const WebCommand::Reply& c) {
                // The value may be absent, which counts as 0 bytes; the log line looks the same as
                // for an empty value.
                return fmt::format("reply #{} ({} bytes)", c.request_id, c.value ? c.value->size() : 0);
            },
            [](const WebCommand::MediaAnswer& c) { return fmt::format("media answer #{} {}", c.request_id, c.allow); },
            [](const WebCommand::PromptAnswer& c) {
                return fmt::format("prompt answer #{} ({} bytes)", c.request_id, c.answer_json.size());
            },
        },
        command.value);
}

}  // namespace vuro::webview
