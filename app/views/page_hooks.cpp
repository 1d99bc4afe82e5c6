#include "views/page_hooks.hpp"

#include "browser/prompts.hpp"
#include "browser/tab_set.hpp"
#include "pellix/adblock/blocker_slot.hpp"
#include "pellix/adblock/element_hiding.hpp"
#include "vuro/base/json_parse.hpp"
#include "vuro/base/json_write.hpp"
#include "vuro/base/log.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/url/launchable.hpp"
#include "vuro/url/url.hpp"

namespace pellix {

std::string view_element_hiding_body(std::string_view payload, std::string_view page_url) {
    auto parsed = vuro::json_parse(payload);
    if (!parsed || !parsed->is_object()) return std::string(payload);
    vuro::JsonObject& members = parsed->as_object();
    std::erase_if(members, [](const vuro::JsonMember& member) { return member.key == "url"; });
    members.push_back(vuro::JsonMember{"url", vuro::JsonValue(std::string(page_url)), {}});
    return vuro::json_write(*parsed);
}

std::optional<std::string> view_element_hiding_message(const BrowserTab& tab,
                                                       const vuro::webview::WebScriptMessage& message) {
    const std::optional<Blocker>& blocker = library_blocker();
    if (!blocker) return std::nullopt;
    const std::string body = view_element_hiding_body(message.payload, browser_tab_public_url_untracked(tab));
    return adblock_element_hiding_answer(*blocker, body);
}

void view_content_rules_rejected(std::string_view reason) {
    vuro::log_warn(kChromeLogTarget, "content rules rejected: {}", reason);
}

void view_blocked_requests(const BrowserTab& tab, std::size_t newly_blocked) {
    if (newly_blocked == 0) return;
    tab.blocked_count.update([&](std::size_t& count) { count += newly_blocked; });
}

vuro::webview::LinkAction view_external_address(const BrowserTab& tab, std::string_view address) {
    const auto launchable = vuro::url::launchable_url(address);
    if (!launchable) {
        const auto parsed = vuro::url::Url::parse(address);
        vuro::log_warn(kChromeLogTarget, "a page asked to open a \"{}\" address outside; refused",
                       parsed ? parsed->scheme() : std::string_view("unreadable"));
        return vuro::webview::LinkAction::Handled;
    }
    if (vuro::url::Url::parse(*launchable)->scheme() == "mailto") return vuro::webview::LinkAction::OpenExternally;
    vuro::app_spawn_local(browser_open_app_task(tab, *launchable));
    return vuro::webview::LinkAction::Handled;
}

}  // namespace pellix
