#include "vuro/webview/command_channel.hpp"

#include <optional>
#include <string>

#include "vuro/base/log.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/url/url.hpp"

namespace vuro::webview {

namespace {

constexpr std::string_view kTarget = "vuro_piece_webview::xaml_impl";

// The parsed address, when its scheme may leave the browser.
std::optional<std::string> outside_address(std::string_view text) {
    const auto parsed = url::Url::parse(text);
    if (!parsed) return std::nullopt;
    const std::string_view scheme = parsed->scheme();
    if (scheme != "http" && scheme != "https" && scheme != "mailto") return std::nullopt;
    return std::string(parsed->href());
}

}  // namespace

void webview_send(NodeId node, WebCommand command) { tree_update_prop(node, AnyBox(std::move(command))); }

bool webview_open_outside(std::string_view url) {
    const std::optional<std::string> address = outside_address(url);
    if (!address) {
        log_debug(kTarget, "vuro-piece-webview: refused to open a non-web address outside");
        return false;
    }
    with_tree([&](TreeHost& tree) { tree.open_url_external(*address); });
    return true;
}

}  // namespace vuro::webview
