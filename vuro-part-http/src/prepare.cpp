/*
 * Turns a client's defaults and one request into the TransportRequest handed to a transport.
 * http_prepare_request checks the URL, merges headers, adds cookies, refuses malformed header
 * text, and then converts the body, which may append a Content-Type to the same header list. The
 * first failing step returns its error and nothing is sent. Multipart bodies become one stream
 * made of chained readers, with the total length computed up front.
 */
#include "vuro/http/prepare.hpp"

#include <filesystem>

#include <fmt/format.h>

#include "vuro/base/expected.hpp"
#include "vuro/base/format.hpp"
#include "vuro/base/text.hpp"

namespace vuro::http {

namespace {

bool scheme_allowed(std::string_view scheme, bool websocket) {
    if (websocket) return scheme == "ws" || scheme == "wss";
    return scheme == "http" || scheme == "https";
}

bool holds_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Returns the first offending header as an error, or nullopt when the list may be sent. A line
// break let through in a value could start a header of its own.
std::optional<HttpError> refuse_malformed(const HeaderList& headers) {
    for (const Header& h : headers) {
        if (!http_header_name_valid(h.first)) {
            return HttpError::other(fmt::format("the request header name {} is not a token", debug_string(h.first)));
        }
        if (!http_header_value_valid(h.second)) {
            return HttpError::other(fmt::format("the request header {} holds CR, LF or NUL", debug_string(h.first)));
        }
    }
    return std::nullopt;
}

// `name` with every backslash doubled, then every double quote escaped.
std::string escape_disposition(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else
            out.push_back(c);
    }
    return out;
}

// Ends with the blank line that separates part headers from content. The content type is inserted
// as it is, so prepare_multipart has to refuse line breaks before calling this.
std::string part_header(std::string_view boundary, const MultipartPart& part) {
    std::string text =
        fmt::format("--{}\r\nContent-Disposition: form-data; name=\"{}\"", boundary, escape_disposition(part.name));
    if (part.filename) text += fmt::format("; filename=\"{}\"", escape_disposition(*part.filename));
    text += "\r\n";
    if (part.content_type) text += fmt::format("Content-Type: {}\r\n", *part.content_type);
    text += "\r\n";
    return text;
}

std::unique_ptr<BodyReader> memory(std::string_view text) { return std::make_unique<MemoryReader>(bytes_of(text)); }

std::expected<TransportBody::Variant, HttpError> prepare_multipart(const RequestBody::Multipart& multipart,
                                                                   HeaderList& headers) {
    if (holds_line_break(multipart.boundary)) {
        return std::unexpected(HttpError::other("the multipart boundary holds CR or LF"));
    }
    // All parts are checked before the first file is opened, so a bad name costs no file access.
    for (const MultipartPart& part : multipart.parts) {
        if (holds_line_break(part.name) || holds_line_break(part.filename.value_or("")) ||
            holds_line_break(part.content_type.value_or(""))) {
            return std::unexpected(HttpError::other(
                fmt::format("the multipart part {} holds CR or LF in its headers", debug_string(part.name))));
        }
    }
    auto chain = std::make_unique<BodyChain>();
    std::uint64_t total = 0;
    for (const MultipartPart& part : multipart.parts) {
        std::string header = part_header(multipart.boundary, part);
        std::uint64_t content_length = 0;
        chain->push(memory(header));
        if (const auto* bytes = std::get_if<Bytes>(&part.content)) {
            content_length = bytes->size();
            chain->push(std::make_unique<MemoryReader>(*bytes));
        } else {
            auto file = FileReader::open(std::get<MultipartPart::File>(part.content).path);
            if (!file) return std::unexpected(HttpError::other(file.error().message()));
            // The size comes from the opened reader, the same one that goes into the chain, and
            // must be read before the move below.
            content_length = (*file)->size();
            chain->push(std::move(*file));
        }
        chain->push(memory("\r\n"));
        total += header.size() + content_length + 2;
    }
    std::string closing = fmt::format("--{}--\r\n", multipart.boundary);
    chain->push(memory(closing));
    total += closing.size();
    // A Content-Type set by the caller is kept, so it has to name the same boundary as the one
    // written into the body.
    if (!http_response_header(headers, "content-type")) {
        headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + multipart.boundary);
    }
    return TransportBody::Stream{total, make_reader_slot(std::move(chain))};
}

// Converts each body kind to its transport form. Only the multipart case touches the headers.
std::expected<TransportBody::Variant, HttpError> prepare_body(const RequestBody::Variant& body, HeaderList& headers) {
    if (std::holds_alternative<RequestBody::Empty>(body)) return TransportBody::Empty{};
    if (const auto* shared = std::get_if<RequestBody::Shared>(&body)) return TransportBody::Shared{shared->bytes};
    if (const auto* file = std::get_if<RequestBody::File>(&body)) {
        std::error_code error;
        // The error_code overload reports a missing or unreadable path as a returned error instead
        // of throwing. The file itself is not opened here, so the size is the one at preparation
        // time.
        std::uintmax_t size = std::filesystem::file_size(file->path, error);
        if (error) return std::unexpected(HttpError::other(error.message()));
        return TransportBody::File{file->path, size};
    }
    if (const auto* stream = std::get_if<RequestBody::Stream>(&body)) {
        return TransportBody::Stream{stream->length, stream->reader};
    }
    return prepare_multipart(std::get<RequestBody::Multipart>(body), headers);
}

}  // namespace

std::optional<std::string> http_cookie_header(CookieJar& jar, const url::Url& url) {
    return jar.cookie_header(url, cookie_now());
}

std::expected<TransportRequest, HttpError> http_prepare_request(const HttpClient& client, const HttpRequest& request,
                                                                bool websocket) {
    std::optional<url::Url> url = url::Url::parse(trim_white_space(request.url));
    // A websocket request accepts only ws and wss, any other only http and https; a URL without a
    // host is refused for both.
    if (!url || !scheme_allowed(url->scheme(), websocket) || !url->has_host()) {
        return std::unexpected(HttpError::bad_url(request.url));
    }

    HeaderList headers = http_headers_merge(client.default_headers, request.headers);
    // An explicit Cookie header, from the request or the client defaults, wins over the jar; the
    // two are not combined.
    if (client.jar && !http_response_header(headers, "cookie")) {
        if (std::optional<std::string> cookie = http_cookie_header(*client.jar, *url)) {
            headers.emplace_back("Cookie", std::move(*cookie));
        }
    }
    // Runs after the merge and the cookie step, so default headers and jar cookies are checked
    // along with the request's own.
    if (std::optional<HttpError> refused = refuse_malformed(headers)) return std::unexpected(std::move(*refused));
    for (const std::string& protocol : request.subprotocols) {
        if (holds_line_break(protocol)) {
            return std::unexpected(
                HttpError::other(fmt::format("the subprotocol {} holds CR or LF", debug_string(protocol))));
        }
    }

    // Has to come before the headers are moved into the result, since a multipart body may still
    // add to them.
    auto body = prepare_body(request.body, headers);
    if (!body) return propagate_error(body);

    TransportRequest prepared;
    prepared.method = std::string(http_method_name(request.method));
    prepared.url = std::string(url->href());
    prepared.headers = std::move(headers);
    prepared.subprotocols = request.subprotocols;
    prepared.body = std::move(*body);
    prepared.timeout = request.timeout.value_or(client.request_timeout);
    prepared.transport_hint = request.transport_hint;
    prepared.transport_flags = request.transport_flags;
    return prepared;
}

}  // namespace vuro::http
