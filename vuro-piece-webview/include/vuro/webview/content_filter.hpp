// The request filter of a view: the application decides, for every request a
// page makes, whether to block it. The native host names a view's filter by
// a token (never 0) and asks the hook synchronously inside the engine's
// request event; an unknown token allows.
//
// The filter is told the page a request belongs to: the last main-frame
// document it allowed. A filter that stops lets the request through; that is
// logged once per view, not once per request, so a broken filter cannot
// flood the log.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "vuro/base/callables.hpp"
#include "vuro/webview/blocked_backlog.hpp"
#include "vuro/webview/bridge_formats.hpp"

namespace vuro::webview {

struct ContentRequest {
    std::string_view url;
    std::optional<std::string_view> page_url;
    std::string_view method;
    ResourceKind kind = ResourceKind::Unknown;
    bool main_frame = false;
};

// True blocks the request.
using RequestFilter = SharedFn<bool(const ContentRequest&)>;

class ContentFilter {
public:
    ContentFilter(RequestFilter filter, std::shared_ptr<BlockedLoadBacklog> backlog, bool exempt_resource_urls,
                  bool private_mode = false)
        : filter_(std::move(filter)),
          backlog_(std::move(backlog)),
          exempt_resource_urls_(exempt_resource_urls),
          private_mode_(private_mode) {}

    // The main-frame document the filter last allowed; empty when none.
    std::string page_url() const;

private:
    friend bool content_filter_check(ContentFilter& filter, const ContentRequest& request);
    friend void content_filter_note_page(ContentFilter& filter, std::string_view url);

    RequestFilter filter_;
    std::shared_ptr<BlockedLoadBacklog> backlog_;
    bool exempt_resource_urls_ = false;
    bool private_mode_ = false;
    mutable std::mutex page_lock_;
    std::string page_url_;
    std::atomic<bool> warned_{false};
};

std::uint64_t content_filter_register(const std::shared_ptr<ContentFilter>& filter);
std::shared_ptr<ContentFilter> content_filter_lookup(std::uint64_t token);

bool content_filter_check(ContentFilter& filter, const ContentRequest& request);
void content_filter_note_page(ContentFilter& filter, std::string_view url);

// The engine's resource context number as a kind; `main_document` tells a
// top-level document from a frame's.
ResourceKind resource_kind_from_context(std::int32_t context, bool main_document);

// The hook behind the host's request-filter callback, on texts already read
// as UTF-8: 1 blocks, 0 allows.
std::int32_t content_filter_hook(std::uint64_t token, std::string_view url, std::int32_t context, bool main_document,
                                 std::string_view method);

}  // namespace vuro::webview
