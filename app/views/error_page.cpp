#include "views/error_page.hpp"

#include <string_view>

#include "catalog/chrome_ids.hpp"
#include "views/chrome_pieces.hpp"
#include "catalog/chrome_text.hpp"
#include "pellix/model/address_forms.hpp"
#include "actions/commands.hpp"
#include "views/error_notices.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/url/url.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

struct ErrorKeys {
    std::string_view title;
    std::string_view message;
    bool names_host;
};

ErrorKeys error_keys(LoadErrorKind kind) {
    switch (kind) {
        case LoadErrorKind::Offline: return {"error_offline_title", "error_offline_message", false};
        case LoadErrorKind::HostNotFound: return {"error_host_title", "error_host_message", true};
        case LoadErrorKind::Timeout: return {"error_timeout_title", "error_timeout_message", true};
        case LoadErrorKind::Connection: return {"error_connection_title", "error_connection_message", true};
        case LoadErrorKind::Certificate: return {"error_certificate_title", "error_certificate_message", true};
        case LoadErrorKind::Secure: return {"error_secure_title", "error_secure_message", true};
        case LoadErrorKind::Unsupported:
        case LoadErrorKind::Other: return {"error_other_title", "error_other_message", true};
        default: return {"error_crashed_title", "error_crashed_message", false};
    }
}

}  // namespace

std::string browser_error_host(std::string_view url) {
    if (const auto parsed = vuro::url::Url::parse(url); parsed && parsed->has_host()) {
        return std::string(parsed->hostname());
    }
    return addr_display_address(url, false);
}

ErrorTexts browser_error_page(const vuro::Signal<std::optional<LoadError>>& load_error) {
    const std::optional<LoadError> error = load_error.get();
    if (!error) return {};
    const ErrorKeys keys = error_keys(error->kind);
    std::string message = keys.names_host ? chrome_text_string(keys.message, "host", browser_error_host(error->url))
                                          : chrome_text(keys.message);
    return ErrorTexts{chrome_text(keys.title), std::move(message)};
}

vp::BoxedPiece browser_load_error_view(const BrowserTab& tab) {
    const auto error = tab.load_error;
    auto title = chrome_label(vp::PieceText::computed([error] { return browser_error_page(error).title; }));
    auto message = chrome_label(vp::PieceText::computed([error] { return browser_error_page(error).message; }));
    auto retry = chrome_button(chrome_piece_text("try_again"), view_command_retry_load(tab), 2);
    auto visit_anyway = vp::dynamic_container([error] { return view_visit_anyway_visible(error); },
                                              [tab] { return view_visit_anyway_button(tab); });
    auto stack = vp::vstack(12, vuro::StackAlignment::Start,
                            vp::decorate(std::move(title)).id(vuro::tree_element_id_keyed_u64(kErrorTitleId, tab.id)),
                            vp::decorate(std::move(message)).id(vuro::tree_element_id_keyed_u64(kErrorMessageId, tab.id)),
                            std::move(visit_anyway),
                            vp::decorate(std::move(retry)).id(vuro::tree_element_id_keyed_u64(kErrorRetryId, tab.id)));
    return vp::box_piece(vp::decorate(std::move(stack))
                             .padding_step(vp::SpacingStep::ExtraLarge)
                             .max_width(560)
                             .fill(vp::FillAxis::Both)
                             .background(chrome_theme_color(3))
                             .id(vuro::tree_element_id_keyed_u64(kErrorPageId, tab.id)));
}

}  // namespace pellix
