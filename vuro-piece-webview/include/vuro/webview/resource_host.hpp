// The virtual resource host: application handlers serve content to web views
// under https://vuro-resource.invalid/<id>/, an origin no network reaches.
//
// A registration lives as long as any handle to it; the registry only keeps a
// weak reference, so a dropped registration answers 410 from then on and its
// id is never reused. Resolution is independent of threads and of the engine:
// it validates the request, calls the handler without holding any lock, and
// finishes the answer (status and content-type checks, guarded headers, byte
// ranges, length and HEAD), so a handler can neither inject header lines nor
// set the headers the host owns.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"

namespace vuro::webview {

inline constexpr std::string_view kResourceHostName = "vuro-resource.invalid";

struct ResourceRequest {
    std::string path;                  // below the base URL, decoded; never "/"-led, no NUL, "\\", "." or ".." segment
    std::string method;                // "GET" or "HEAD"
    std::optional<std::string> query;  // still percent-encoded, without "?"
};

// Shared without copying on the way to the native side.
using ResourceBody = std::shared_ptr<const std::string>;

struct ResourceResponse {
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;
    ResourceBody body;  // null reads as empty
    std::uint16_t status = 200;

    // "text/plain", no headers, no body.
    static ResourceResponse with_status(std::uint16_t status);
    static ResourceResponse not_found() { return with_status(404); }

    std::string_view body_view() const { return body ? std::string_view(*body) : std::string_view(); }
};

// Called concurrently from the worker threads.
using ResourceHandler = SharedFn<ResourceResponse(ResourceRequest)>;

class ResourceRegistration {
public:
    std::uint64_t id() const;
    // "https://" + host name + "/" + id + "/".
    std::string base_url() const;

    struct Record;
    explicit ResourceRegistration(std::shared_ptr<Record> record) : record_(std::move(record)) {}

private:
    std::shared_ptr<Record> record_;
};

// Whether a URL is under the resource host: "https://" + host name + "/".
bool is_resource_host_url(std::string_view url);

ResourceRegistration register_resource_handler(ResourceHandler handler);

// The finished answer to a request a view with registration `id` made.
ResourceResponse resolve_resource_request(std::uint64_t id, std::string_view url, std::string_view method,
                                          std::string_view range);

// One "bytes=" range as inclusive (first, last) positions within `total`.
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_byte_range(std::string_view value, std::uint64_t total);

// Whether a handler's header may go out: a token name that is none of the
// host's own headers, and a value without line breaks, NUL or characters
// above U+00FF.
bool keep_response_header(std::string_view name, std::string_view value);

}  // namespace vuro::webview
