/*
 * Writes and reads the JSON texts that carry messages, replies, new-tab requests, blocked loads,
 * rule errors and media requests. Writers build the text by hand and pass strings through
 * json_append_string; readers go through json_read_text and then read_record, with a field table
 * and a lambda that stores each member by its index. Reports that carry an id beside a record
 * first pass through read_id_and, which splits the two. Failures come back as error values, so a
 * caller gets either a whole record or an error.
 */
#include "vuro/webview/bridge_formats.hpp"

#include <fmt/format.h>
#include <array>

#include "json_fields.hpp"
#include "vuro/base/expected.hpp"
#include "vuro/base/json_parse.hpp"
#include "vuro/base/json_write.hpp"

namespace vuro::webview {

namespace {

using detail::read_into;
using detail::read_record;

// The order must match ResourceKind: read_kind casts an index in this table to the enum, and
// resource_kind_name indexes the table with the enum. A name in the wrong place would be read as
// another kind without any error.
constexpr std::array<std::string_view, 14> kKindNames = {
    "document", "subdocument", "script",     "stylesheet", "image",  "font",  "media",
    "xhr",      "fetch",       "web-socket", "ping",       "object", "other", "unknown",
};

// A field's place in its table is the index its reader switches on, so a table and its switch
// change together. In the envelope, index 0 is the key vuroMessage, which fills the member called
// name.
constexpr JsonField kEnvelopeFields[] = {{"vuroMessage", true}, {"id", true}, {"payload", false}};
constexpr JsonField kMessageFields[] = {{"name", true}, {"payload", true}, {"origin", false}, {"main_frame", false}};
constexpr JsonField kNewTabFields[] = {{"url", true}, {"background", true}};
constexpr JsonField kBlockedLoadFields[] = {{"url", true}, {"page_url", true}, {"kind", true}};
constexpr JsonField kRulesErrorFields[] = {{"id", true}, {"message", true}};
constexpr JsonField kMediaFields[] = {{"origin", true}, {"camera", true}, {"microphone", true}};

// The kind as its string, or as an object whose only member names it and
// holds null.
std::optional<JsonError> read_kind(ResourceKind& out, const JsonValue& value) {
    // {"script":null} and "script" both give index 2 and so the same kind. Zero or two members, or
    // a value other than null, are errors. An object that is cut short skips this branch and goes
    // to the plain name read below.
    if (value.is_object() && value.finished()) {
        const JsonObject& members = value.as_object();
        if (members.size() != 1) return json_invalid_length(members.size(), "1 element in map", value.begin());
        if (!members.front().value.is_null()) return json_invalid_type(members.front().value, "unit variant");
        auto index = json_read_variant_name(JsonValue(members.front().key), kKindNames);
        if (!index) return std::move(index.error());
        out = static_cast<ResourceKind>(*index);
        return std::nullopt;
    }
    auto index = json_read_variant_name(value, kKindNames);
    if (!index) return std::move(index.error());
    out = static_cast<ResourceKind>(*index);
    return std::nullopt;
}

// Serves both the items of a list and a lone object in read_blocked_loads.
JsonResult<BlockedLoad> read_blocked_load(const JsonValue& body) {
    return read_record<BlockedLoad>(body, {"struct BlockedLoad", kBlockedLoadFields},
                                    [](BlockedLoad& out, std::size_t i, const JsonValue& v) {
                                        switch (i) {
                                            case 0: return read_into(out.url, v);
                                            case 1: return read_into(out.page_url, v);
                                            default: return read_kind(out.kind, v);
                                        }
                                    });
}

// An object holding "id" and, beside it, the members of an inner record: the
// id is read as it comes, the rest is set aside and read as `Inner` once the
// object is complete.
template <class Inner, class ReadInner>
JsonResult<std::pair<std::uint64_t, Inner>> read_id_and(const JsonValue& body, std::string_view description,
                                                        ReadInner&& read_inner) {
    if (!body.is_object()) {
        // A value that is cut short is reported as such, ahead of a complaint about its type.
        if (!body.finished()) return std::unexpected(json_cut_short());
        return std::unexpected(json_invalid_type(body, description));
    }
    std::optional<std::uint64_t> id;
    JsonObject rest;
    for (const JsonMember& member : body.as_object()) {
        // Members other than id are not judged here; unknown or repeated ones pass on to
        // read_inner as they are. For {"id":7,"name":"a"} the id becomes 7 and rest holds only
        // name.
        if (member.key != "id") {
            if (!member.value.finished()) return std::unexpected(json_cut_short());
            rest.push_back(member);
            continue;
        }
        // read_inner never sees an id, so a second one has to be caught here.
        if (id) return std::unexpected(json_duplicate_field("id", member.key_end));
        std::uint64_t read = 0;
        if (auto error = read_into(read, member.value)) return std::unexpected(std::move(*error));
        id = read;
    }
    // Checked after the loop, so an error in a member that did arrive is reported before the cut,
    // and the cut before a missing id.
    if (!body.finished()) return std::unexpected(json_cut_short());
    if (!id) return std::unexpected(json_missing_field("id", body.end()));
    auto inner = read_inner(JsonValue(std::move(rest)));
    if (!inner) return propagate_error(inner);
    return std::pair{*id, std::move(*inner)};
}

}  // namespace

// The kind must have a value below 14, as it indexes the table directly.
std::string_view resource_kind_name(ResourceKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

JsonResult<Envelope> read_envelope(std::string_view text) {
    return json_read_text(text, [](const JsonValue& body) {
        return read_record<Envelope>(body, {"struct Envelope", kEnvelopeFields},
                                     [](Envelope& out, std::size_t i, const JsonValue& v) {
                                         switch (i) {
                                             case 0: return read_into(out.name, v);
                                             case 1: return read_into(out.id, v);
                                             default: return read_into(out.payload, v);
                                         }
                                     });
    });
}

// Gives text such as {"id":7,"name":"a","payload":"b","origin":"c","main_frame":true}, the form
// read_message_report takes. The payload is written as a string even when it holds JSON itself, so
// it arrives as text and not as nested members.
std::string write_message_report(std::uint64_t id, const WebScriptMessage& message) {
    std::string out = fmt::format("{{\"id\":{},\"name\":", id);
    json_append_string(out, message.name);
    out += ",\"payload\":";
    json_append_string(out, message.payload);
    out += ",\"origin\":";
    json_append_string(out, message.origin);
    out += message.main_frame ? ",\"main_frame\":true}" : ",\"main_frame\":false}";
    return out;
}

JsonResult<MessageReport> read_message_report(std::string_view text) {
    return json_read_text(text, [](const JsonValue& body) -> JsonResult<MessageReport> {
        // Splits off the id first, since the message's members sit beside it rather than in an
        // object of their own.
        auto read = read_id_and<WebScriptMessage>(body, "struct MessageReport", [](const JsonValue& rest) {
            return read_record<WebScriptMessage>(rest, {"struct WebScriptMessage", kMessageFields},
                                                 [](WebScriptMessage& out, std::size_t i, const JsonValue& v) {
                                                     switch (i) {
                                                         case 0: return read_into(out.name, v);
                                                         case 1: return read_into(out.payload, v);
                                                         case 2: return read_into(out.origin, v);
                                                         default: return read_into(out.main_frame, v);
                                                     }
                                                 });
        });
        if (!read) return propagate_error(read);
        return MessageReport{read->first, std::move(read->second)};
    });
}

// No value and an empty value stay distinct: the first gives {"vuroMessageReply":7,"value":null},
// the second has "value":"" instead.
std::string write_reply(std::uint64_t id, const std::optional<std::string>& value) {
    std::string out = fmt::format("{{\"vuroMessageReply\":{},\"value\":", id);
    if (value) {
        json_append_string(out, *value);
    } else {
        out += "null";
    }
    out += '}';
    return out;
}

// The keys are those of kNewTabFields, which read_new_tab_request expects.
std::string write_new_tab_request(std::string_view url, bool background) {
    std::string out = "{\"url\":";
    json_append_string(out, url);
    out += background ? ",\"background\":true}" : ",\"background\":false}";
    return out;
}

JsonResult<NewTabRequest> read_new_tab_request(std::string_view text) {
    return json_read_text(text, [](const JsonValue& body) {
        return read_record<NewTabRequest>(body, {"struct NewTabRequest", kNewTabFields},
                                          [](NewTabRequest& out, std::size_t i, const JsonValue& v) {
                                              return i == 0 ? read_into(out.url, v) : read_into(out.background, v);
                                          });
    });
}

// Takes an array of loads or one bare object, which becomes a list of one. The bare form is tried
// by reading the text a second time, and when both attempts fail the error returned is that of the
// second. One bad item fails the whole array, not just itself.
JsonResult<std::vector<BlockedLoad>> read_blocked_loads(std::string_view text) {
    auto list = json_read_text(text, [](const JsonValue& body) -> JsonResult<std::vector<BlockedLoad>> {
        if (!body.is_array()) return std::unexpected(json_invalid_type(body, "a sequence"));
        std::vector<BlockedLoad> loads;
        for (const JsonValue& item : body.as_array()) {
            auto load = read_blocked_load(item);
            if (!load) return propagate_error(load);
            loads.push_back(std::move(*load));
        }
        // The items that arrived before a cut are dropped rather than returned as a shorter list.
        if (!body.finished()) return std::unexpected(json_cut_short());
        return loads;
    });
    if (list) return list;
    auto one = json_read_text(text, read_blocked_load);
    if (!one) return propagate_error(one);
    return std::vector<BlockedLoad>{std::move(*one)};
}

JsonResult<ContentRulesError> read_content_rules_error(std::string_view text) {
    return json_read_text(text, [](const JsonValue& body) {
        return read_record<ContentRulesError>(body, {"struct ContentRulesError", kRulesErrorFields},
                                              [](ContentRulesError& out, std::size_t i, const JsonValue& v) {
                                                  return i == 0 ? read_into(out.id, v) : read_into(out.message, v);
                                              });
    });
}

// The members sit beside the id as in a message report:
// {"id":3,"origin":"o","camera":true,"microphone":false} gives id 3 and a MediaRequest holding the
// other three.
JsonResult<MediaReport> read_media_report(std::string_view text) {
    return json_read_text(text, [](const JsonValue& body) -> JsonResult<MediaReport> {
        auto read = read_id_and<MediaRequest>(body, "struct MediaReport", [](const JsonValue& rest) {
            return read_record<MediaRequest>(rest, {"struct MediaRequest", kMediaFields},
                                             [](MediaRequest& out, std::size_t i, const JsonValue& v) {
                                                 switch (i) {
                                                     case 0: return read_into(out.origin, v);
                                                     case 1: return read_into(out.camera, v);
                                                     default: return read_into(out.microphone, v);
                                                 }
                                             });
        });
        if (!read) return propagate_error(read);
        return MediaReport{read->first, std::move(read->second)};
    });
}

}  // namespace vuro::webview
