/*
 * Turns a tab's load error into the two texts shown for it. The kind of failure selects a pair of
 * catalog keys, and a flag beside them decides whether the message is looked up with a host
 * argument. Nothing is cached: each call reads the error and the catalog again.
 */
#include "actions/error_texts.hpp"

#include <string_view>

#include "catalog/chrome_text.hpp"
#include "pellix/model/address_forms.hpp"
#include "vuro/url/url.hpp"

namespace pellix {
namespace {

struct ErrorKeys {
    std::string_view title;
    std::string_view message;
    // Must agree with the catalog: when set, the message is looked up with a `host` argument,
    // otherwise without one.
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
        // Any kind without a case of its own lands here, so a newly added kind shows the crashed
        // texts until it gets one.
        default: return {"error_crashed_title", "error_crashed_message", false};
    }
}

}  // namespace

std::string browser_error_host(std::string_view url) {
    if (const auto parsed = vuro::url::Url::parse(url); parsed && parsed->has_host()) {
        // Copied into a string because `parsed` ends with this block.
        return std::string(parsed->hostname());
    }
    // Reached by text that does not parse and by addresses without a host, such as about:blank.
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

}  // namespace pellix
