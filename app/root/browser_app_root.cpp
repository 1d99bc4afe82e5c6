#include "root/browser_app_root.hpp"

#include <memory>
#include <string>
#include <utility>

#include "browser/startup.hpp"
#include "browser/tab_set.hpp"
#include "fixtures/fixture_mode.hpp"
#include "root/open_requests.hpp"
#include "vuro/core/open_url.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/webview/web_view_piece.hpp"

namespace pellix {
namespace {

// The page view reads and writes the tab's address through this.
class TabUrlBinding final : public vuro::webview::Binding<std::string> {
public:
    explicit TabUrlBinding(vuro::Signal<std::string> url) : url_(url) {}
    std::string get() override { return url_.get_untracked(); }
    void set(std::string value) override { url_.set(std::move(value)); }

private:
    vuro::Signal<std::string> url_;
};

// Interim until the tab list view lands: the selected tab's page alone fills
// the window, without the strip and bars.
vuro::NodeId mount_selected_page(const Browser& browser, vuro::NodeId parent) {
    const std::optional<std::string> key = browser.selected_key.get_untracked();
    const BrowserTab tab = browser_tab_new(browser, key.value_or(std::string()));
    vuro::webview::WebViewPiece piece;
    piece.url = vuro::signal_new(std::shared_ptr<vuro::webview::Binding<std::string>>(
        std::make_shared<TabUrlBinding>(tab.url)));
    piece.navigate = tab.load_trigger;
    piece.back = tab.back_trigger;
    piece.forward = tab.forward_trigger;
    piece.reload = tab.reload_trigger;
    piece.stop = tab.stop_trigger;
    piece.handle = tab.web_view;
    piece.private_mode = tab.is_private;
    if (const auto& fixtures = library_fixture_mode()) piece.resource_host = fixtures->host;
    return vuro::webview::webview_build(std::move(piece), parent);
}

}  // namespace

vuro::MountCallback browser_app_root() {
    browser_app_prepare();
    return [](vuro::NodeId parent) { build_browser_root_view(parent); };
}

vuro::NodeId build_browser_root_view(vuro::NodeId parent) {
    const vuro::OwnerKey view_owner = vuro::reactive_current_owner();
    Browser browser = browser_startup_restore();
    vuro::provide_context(view_owner, browser);
    vuro::tree_on_open_url(
        [browser](std::string_view address) { return browser_open_requested_url(browser, address); });
    return mount_selected_page(browser, parent);
}

}  // namespace pellix
