// The host-independent half of serving the resource host to a view: which
// requests are the resource host's, the request filter's say, the hand-over
// to the worker pool, and the completion back on the user-interface thread.
//
// Every intercepted request ends exactly once: answered, blocked, or failed.
// A completion that cannot be posted to the user-interface thread fails the
// request rather than leaving it open.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "vuro/base/callables.hpp"

namespace vuro::webview {

// One request held open by the native host.
class InterceptedResource {
public:
    virtual ~InterceptedResource() = default;
    // Any thread: queues `task` on the view's user-interface thread; false
    // when the queue refuses it.
    virtual bool post(OnceFn<void()> task) = 0;
    // User-interface thread: answers the request. `header_text` is
    // "Name: value\r\n" lines ending with the Content-Type line.
    virtual void respond(std::uint16_t status, std::string_view reason, std::string_view header_text,
                         std::span<const std::uint8_t> body) = 0;
    // Any thread: ends the request without an answer.
    virtual void fail() = 0;
};

enum class Interception : std::uint8_t {
    NotOurs,  // not under the resource host; the request is left alone
    Blocked,  // answered 403 "Blocked"; no handler ran
    Queued,   // on the worker; answered or failed later
};

struct ResourceRequestInfo {
    std::uint64_t resource_host_id = 0;
    std::uint64_t filter_token = 0;  // 0: no filter
    std::string_view url;
    std::string_view method;  // empty reads as "GET"
    std::string_view range;   // the Range header, empty when absent
    std::int32_t resource_context = 0;
    bool main_document = false;
};

// User-interface thread.
Interception intercept_resource_request(const ResourceRequestInfo& info, std::unique_ptr<InterceptedResource> request);

}  // namespace vuro::webview
