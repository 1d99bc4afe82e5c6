// The small JSON documents that travel between a page, the web view host and
// the piece: the envelope a page posts, the message report raised as page
// event -8, the reply posted back, the new-tab request, and the reports of
// blocked loads, content-rule errors and media requests.
//
// Readers are strict: a rejected document gives an error and no partial
// record, and every consumer drops it silently. Writers produce compact JSON
// with members in a fixed order, which pages and tests rely on byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/json_error.hpp"

namespace vuro::webview {

struct Envelope {
    std::string name;  // "vuroMessage"
    std::uint64_t id = 0;
    std::string payload;
    friend bool operator==(const Envelope&, const Envelope&) = default;
};

struct WebScriptMessage {
    std::string name;
    std::string payload;
    std::string origin;  // "null" for an opaque origin, empty when unknown
    bool main_frame = false;
    friend bool operator==(const WebScriptMessage&, const WebScriptMessage&) = default;
};

struct MessageReport {
    std::uint64_t id = 0;
    WebScriptMessage message;
    friend bool operator==(const MessageReport&, const MessageReport&) = default;
};

struct NewTabRequest {
    std::string url;
    bool background = false;
    friend bool operator==(const NewTabRequest&, const NewTabRequest&) = default;
};

enum class ResourceKind : std::uint8_t {
    Document,
    Subdocument,
    Script,
    Stylesheet,
    Image,
    Font,
    Media,
    Xhr,
    Fetch,
    WebSocket,
    Ping,
    Object,
    Other,
    Unknown,
};

// "document", "subdocument", ..., "web-socket", ..., "unknown".
std::string_view resource_kind_name(ResourceKind kind);

struct BlockedLoad {
    std::string url;
    std::string page_url;
    ResourceKind kind = ResourceKind::Unknown;
    friend bool operator==(const BlockedLoad&, const BlockedLoad&) = default;
};

struct ContentRulesError {
    std::string id;
    std::string message;
    friend bool operator==(const ContentRulesError&, const ContentRulesError&) = default;
};

struct MediaRequest {
    std::string origin;
    bool camera = false;
    bool microphone = false;
    friend bool operator==(const MediaRequest&, const MediaRequest&) = default;
};

struct MediaReport {
    std::uint64_t id = 0;
    MediaRequest request;
    friend bool operator==(const MediaReport&, const MediaReport&) = default;
};

JsonResult<Envelope> read_envelope(std::string_view text);

std::string write_message_report(std::uint64_t id, const WebScriptMessage& message);
JsonResult<MessageReport> read_message_report(std::string_view text);

// {"vuroMessageReply":id,"value":text-or-null}
std::string write_reply(std::uint64_t id, const std::optional<std::string>& value);

std::string write_new_tab_request(std::string_view url, bool background);
JsonResult<NewTabRequest> read_new_tab_request(std::string_view text);

// An array of records, or failing that a single record as a list of one.
JsonResult<std::vector<BlockedLoad>> read_blocked_loads(std::string_view text);
JsonResult<ContentRulesError> read_content_rules_error(std::string_view text);
JsonResult<MediaReport> read_media_report(std::string_view text);

}  // namespace vuro::webview
