// A request as callers describe it: a plain value that the exchange copies
// for every attempt. The address is kept as the caller wrote it and parsed
// only when the request is prepared.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/http/body.hpp"
#include "vuro/http/headers.hpp"

namespace vuro::http {

enum class HttpMethod : std::uint8_t {
    Get,
    Post,
    Put,
    Delete,
    Patch,
    Head,
    Options,
    Propfind,
    Proppatch,
    Mkcol,
    Copy,
    Move,
    Lock,
    Unlock,
    Report,
};

// The name the request line carries ("GET", ..., "REPORT").
std::string_view http_method_name(HttpMethod method);

struct MultipartPart {
    struct File {
        std::filesystem::path path;
    };
    std::string name;
    std::optional<std::string> filename;
    std::optional<std::string> content_type;
    std::variant<File, Bytes> content;
};

struct RequestBody {
    struct Empty {};
    struct Shared {
        SharedBytes bytes;
    };
    struct File {
        std::filesystem::path path;  // read by the transport when the attempt starts
    };
    struct Stream {
        std::optional<std::uint64_t> length;
        ReaderSlot reader;  // shared with every copy of the request; sent once
    };
    struct Multipart {
        std::string boundary;  // the caller's; not checked against the contents
        std::vector<MultipartPart> parts;
    };
    using Variant = std::variant<Empty, Shared, File, Stream, Multipart>;
};

// Told (sent, total) while the body goes out.
using UploadObserver = SharedFn<void(std::uint64_t sent, std::optional<std::uint64_t> total)>;

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HeaderList headers;
    std::vector<std::string> subprotocols;
    RequestBody::Variant body = RequestBody::Empty{};
    std::optional<std::chrono::nanoseconds> timeout;        // unset: the client's request_timeout
    std::optional<std::chrono::nanoseconds> total_timeout;  // unset: the client's total_timeout
    UploadObserver upload_observer;                         // empty: none
    std::optional<float> transport_hint;
    std::array<bool, 3> transport_flags{true, true, false};
};

// Appends (name, value) at the end of the request's headers; no check, no merging.
HttpRequest http_request_header(HttpRequest request, std::string name, std::string value);

}  // namespace vuro::http
