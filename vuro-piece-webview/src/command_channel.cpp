/*
 * Passes web commands to a view's tree node as a property update, and hands addresses to the
 * external opener once launchable_url accepts them.
 */
#include "vuro/webview/command_channel.hpp"

#include <optional>
#include <string>

#include "vuro/base/log.hpp"
#include "vuro/core/link_open.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/url/launchable.hpp"

namespace vuro::webview {

namespace {

constexpr std::string_view kCommandChannelLog = "vuro_piece_webview::xaml_impl";

}  // namespace

void webview_send(NodeId node, WebCommand command) { tree_update_prop(node, AnyBox(std::move(command))); }

bool webview_open_outside(std::string_view url) {
    const std::optional<std::string> address = url::launchable_url(url);
    if (!address) {
        log_debug(kCommandChannelLog, "vuro-piece-webview: refused to open a non-web address outside");
        return false;
    }
    // Opens the address launchable_url returned, not the caller's text, so what was checked is
    // what is opened.
    tree_open_url_external(*address);
    return true;
}

}  // namespace vuro::webview
