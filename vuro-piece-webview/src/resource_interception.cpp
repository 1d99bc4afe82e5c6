/*
 * Decides whether an intercepted request is left alone, blocked by the content filter or queued
 * for a resource worker. A queued request crosses the C interface as a raw pointer and comes back
 * to resource_done on a worker thread, which posts the answer or fails the request.
 */
#include "vuro/webview/resource_interception.hpp"

#include <string>

#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/webview/content_filter.hpp"
#include "vuro/webview/resource_host.hpp"
#include "vuro/webview/resource_worker.h"

namespace vuro::webview {

namespace {

struct FreeRecord {
    void operator()(VuroResourceResponse* record) const { vuro_resource_response_free(record); }
};

void complete(InterceptedResource& request, const VuroResourceResponse* record) {
    // The header lines of the record each end in a line break, so the content type can follow
    // directly.
    std::string headers = vuro_resource_response_headers(record);
    headers.append("Content-Type: ").append(vuro_resource_response_content_type(record)).append("\r\n");
    const std::span<const std::uint8_t> body(vuro_resource_response_body(record),
                                             vuro_resource_response_body_len(record));
    request.respond(vuro_resource_response_status(record), "Resource", headers, body);
}

// Worker thread: hands the answer to the user-interface thread, or fails the
// request when it cannot get there.
void resource_done(void* context, VuroResourceResponse* response) {
    // Takes back the ownership released when the request was queued. The posted closure shares
    // request and record, so both live until it has run or been dropped.
    std::shared_ptr<InterceptedResource> request(static_cast<InterceptedResource*>(context));
    std::shared_ptr<VuroResourceResponse> record(response, FreeRecord{});
    bool posted = false;
    try {
        posted = request->post([request, record] { complete(*request, record.get()); });
    } catch (...) {
        posted = false;
    }
    if (!posted) request->fail();
}

}  // namespace

Interception intercept_resource_request(const ResourceRequestInfo& info, std::unique_ptr<InterceptedResource> request) {
    if (!is_resource_host_url(info.url)) return Interception::NotOurs;
    const std::string_view method = info.method.empty() ? std::string_view("GET") : info.method;
    if (content_filter_hook(info.filter_token, info.url, info.resource_context, info.main_document, method) != 0) {
        request->respond(403, "Blocked", "", {});
        return Interception::Blocked;
    }
    // The C interface needs terminated strings; it copies them before returning, so these locals
    // suffice.
    const std::string url(info.url);
    const std::string method_text(method);
    const std::string range(info.range);
    vuro_resource_request(info.resource_host_id, url.c_str(), method_text.c_str(), range.c_str(), request.release(),
                          &resource_done);
    return Interception::Queued;
}

}  // namespace vuro::webview
