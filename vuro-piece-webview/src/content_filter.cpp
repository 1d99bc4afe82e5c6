/*
 * Runs a page's request filter on a load and answers whether to block it. The hook gets only a
 * number for the filter; it looks the filter up by that token, turns the context number into a
 * kind and calls content_filter_check. An allowed main document becomes the page address given to
 * the filter with later requests, and a blocked load goes to the backlog if there is one. The
 * registry and the page address each have a lock, and neither is held here while the filter runs.
 */
#include "vuro/webview/content_filter.hpp"

#include <map>

#include "vuro/base/log.hpp"
#include "vuro/webview/resource_host.hpp"

namespace vuro::webview {

namespace {

constexpr std::string_view kContentFilterLog = "vuro_piece_webview::content";

struct FilterRegistry {
    std::mutex lock;
    std::map<std::uint64_t, std::weak_ptr<ContentFilter>> filters;
};

FilterRegistry& filter_registry() {
    // Never destroyed, so a hook that runs while the process exits still finds a live registry.
    static FilterRegistry* registry = new FilterRegistry();
    return *registry;
}

// Starts at 1 because the lookup treats 0 as no filter.
std::atomic<std::uint64_t> g_next_token{1};

}  // namespace

std::string ContentFilter::page_url() const {
    std::scoped_lock guard(page_lock_);
    return page_url_;
}

std::uint64_t content_filter_register(const std::shared_ptr<ContentFilter>& filter) {
    const std::uint64_t token = g_next_token.fetch_add(1, std::memory_order_relaxed);
    FilterRegistry& registry = filter_registry();
    std::scoped_lock guard(registry.lock);
    // The map holds weak pointers, so entries outlast their filters; each registration clears the
    // dead ones.
    std::erase_if(registry.filters, [](const auto& entry) { return entry.second.expired(); });
    registry.filters.emplace(token, filter);
    return token;
}

std::shared_ptr<ContentFilter> content_filter_lookup(std::uint64_t token) {
    if (token == 0) return nullptr;
    FilterRegistry& registry = filter_registry();
    std::scoped_lock guard(registry.lock);
    auto found = registry.filters.find(token);
    return found == registry.filters.end() ? nullptr : found->second.lock();
}

bool content_filter_check(ContentFilter& filter, const ContentRequest& request) {
    if (filter.exempt_resource_urls_ && is_resource_host_url(request.url)) return false;
    const std::string page = filter.page_url();
    // The page_url set below is a view into the local page, which therefore has to live until the
    // filter returns.
    ContentRequest asked = request;
    asked.page_url = page.empty() ? std::nullopt : std::optional<std::string_view>(page);
    bool block = false;
    try {
        block = filter.filter_(asked);
    } catch (...) {
        // A filter that throws leaves block false, so the load goes on; the exchange lets only the
        // first failure be logged.
        if (!filter.warned_.exchange(true)) {
            // A private page's addresses stay out of the log, which outlives the page.
            log_warn(kContentFilterLog, "vuro-piece-webview: a request filter panicked; allowing {}",
                     filter.private_mode_ ? std::string_view("a private page's request") : request.url);
        }
    }
    if (!block) {
        if (request.main_frame && request.kind == ResourceKind::Document) content_filter_note_page(filter, request.url);
        return false;
    }
    if (filter.backlog_) {
        // A load blocked before a page is known is reported with its own address as the page.
        filter.backlog_->push(
            BlockedLoad{std::string(request.url), std::string(page.empty() ? request.url : page), request.kind});
    }
    return true;
}

void content_filter_note_page(ContentFilter& filter, std::string_view url) {
    std::scoped_lock guard(filter.page_lock_);
    if (filter.page_url_ != url) filter.page_url_ = url;
}

ResourceKind resource_kind_from_context(std::int32_t context, bool main_document) {
    switch (context) {
        case 1: return main_document ? ResourceKind::Document : ResourceKind::Subdocument;
        case 2: return ResourceKind::Stylesheet;
        case 3: return ResourceKind::Image;
        case 4: return ResourceKind::Media;
        case 5: return ResourceKind::Font;
        case 6: return ResourceKind::Script;
        case 7:
        case 10: return ResourceKind::Xhr;
        case 8: return ResourceKind::Fetch;
        case 11: return ResourceKind::WebSocket;
        case 14:
        case 15: return ResourceKind::Ping;
        case 9:
        case 12:
        case 13:
        case 16: return ResourceKind::Other;
        default: return ResourceKind::Unknown;
    }
}

// Returns 1 to block and 0 to allow; a token whose filter is unknown or gone allows.
std::int32_t content_filter_hook(std::uint64_t token, std::string_view url, std::int32_t context, bool main_document,
                                 std::string_view method) {
    auto filter = content_filter_lookup(token);
    if (!filter) return 0;
    const ContentRequest request{url, std::nullopt, method, resource_kind_from_context(context, main_document),
                                 main_document};
    return content_filter_check(*filter, request) ? 1 : 0;
}

}  // namespace vuro::webview
