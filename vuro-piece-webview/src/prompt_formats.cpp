/*
 * Parses the JSON text of page prompts and notices into typed variants. read_prompt_report and
 * read_notice hand the parsed document to read_tagged, which finds the "kind" tag and turns it
 * into an index into a table of tag names. The variant reader switches on that index and fills one
 * record, field by field, from a table of field names. Everything here is tied by position: tag
 * tables to the switches, field tables to the cases, and choice tables to enum values. Errors
 * travel back as the result, and nothing is partly returned.
 */
#include "vuro/webview/prompt_formats.hpp"

#include <array>
#include <span>

#include "json_fields.hpp"
#include "vuro/base/expected.hpp"
#include "vuro/base/json_parse.hpp"
#include "vuro/webview/net_errors.hpp"

namespace vuro::webview {

namespace {

using detail::read_into;
using detail::read_record;

// The position is the tag number that read_prompt_variant switches on, so reordering these names
// means reordering its cases.
constexpr std::array<std::string_view, 4> kPromptTags = {"dialog", "auth", "files", "download"};
// read_notice_variant compares against these positions: 0 load-error, 1 renderer-gone, 2 download,
// 3 zoom.
constexpr std::array<std::string_view, 4> kNoticeTags = {"load-error", "renderer-gone", "download", "zoom"};
// read_choice casts a position in this table straight to the enum, so the order here must equal
// the order of the enumerators. The same holds for the two tables below.
constexpr std::array<std::string_view, 3> kDownloadPhases = {"running", "done", "failed"};
constexpr std::array<std::string_view, 3> kDialogKinds = {"alert", "confirm", "prompt"};
// Used in both directions: read_choice turns a name into a LoadErrorKind and load_error_kind_text
// turns it back. A new kind needs an entry at the matching position.
constexpr std::array<std::string_view, 8> kLoadErrorKinds = {
    "offline", "host-not-found", "timeout", "connection", "certificate", "secure", "unsupported", "other",
};

// The order matters twice. It gives the index that the reader's switch receives, and it is the
// order of the elements when the body is written as an array.
constexpr JsonField kDialogFields[] = {
    {"id", true}, {"dialog", true}, {"message", false}, {"default_text", false}, {"url", false}};
constexpr JsonField kAuthFields[] = {
    {"id", true}, {"host", false}, {"realm", false}, {"proxy", false}, {"failures", false}};
constexpr JsonField kFilesFields[] = {{"id", true}, {"accept", false}, {"multiple", false}};
constexpr JsonField kDownloadFields[] = {
    {"id", true}, {"url", false}, {"name", false}, {"mime", false}, {"size", false}};
constexpr JsonField kLoadErrorFields[] = {{"url", false}, {"error", true}, {"code", false}, {"text", false}};
constexpr JsonField kRendererGoneFields[] = {{"crashed", false}};
constexpr JsonField kZoomStepsFields[] = {{"steps", true}};
// The key "state" is stored in the member called phase, so the two names differ between the JSON
// and the struct.
constexpr JsonField kDownloadNoticeFields[] = {{"id", true},     {"state", true}, {"received", false},
                                               {"total", false}, {"path", false}, {"text", false}};

// Returns the error, or nothing on success, as the field readers expect. For the dialog names,
// "confirm" is found at index 1 and becomes the DialogKind with value 1.
template <class Enum, std::size_t N>
std::optional<JsonError> read_choice(Enum& out, const JsonValue& value, const std::array<std::string_view, N>& names) {
    auto index = json_read_choice(value, names);
    if (!index) return std::move(index.error());
    out = static_cast<Enum>(*index);
    return std::nullopt;
}

// One variant body: `body` from element `leading` on (array form) or its
// members other than "kind" (object form; the tag names no field).
JsonResult<PromptReport> read_prompt_variant(std::size_t tag, const JsonValue& body, std::size_t leading) {
    // Each record reader returns its own result type. This lifts any of them into a PromptReport
    // and passes an error through unchanged.
    auto wrap = [](auto read) -> JsonResult<PromptReport> {
        if (!read) return propagate_error(read);
        return PromptReport(std::move(*read));
    };
    // The tag comes from a lookup in kPromptTags, so it lies between 0 and 3 and the default
    // branch stands for "download".
    switch (tag) {
        case 0:
            return wrap(read_record<Dialog>(
                body, {"struct variant PromptReport::Dialog", kDialogFields},
                [](Dialog& out, std::size_t i, const JsonValue& v) -> std::optional<JsonError> {
                    // The index counts fields from the start of kDialogFields in both the object
                    // and the array form; the tag element is already skipped through `leading`.
                    switch (i) {
                        case 0: return read_into(out.id, v);
                        case 1: return read_choice(out.dialog, v, kDialogKinds);
                        case 2: return read_into(out.message, v);
                        case 3: return read_into(out.default_text, v);
                        default: return read_into(out.url, v);
                    }
                },
                {}, leading));
        case 1:
            return wrap(read_record<Auth>(
                body, {"struct variant PromptReport::Auth", kAuthFields},
                [](Auth& out, std::size_t i, const JsonValue& v) -> std::optional<JsonError> {
                    switch (i) {
                        case 0: return read_into(out.id, v);
                        case 1: return read_into(out.host, v);
                        case 2: return read_into(out.realm, v);
                        case 3: return read_into(out.proxy, v);
                        default: return read_into(out.failures, v);
                    }
                },
                {}, leading));
        case 2:
            return wrap(read_record<Files>(
                body, {"struct variant PromptReport::Files", kFilesFields},
                [](Files& out, std::size_t i, const JsonValue& v) -> std::optional<JsonError> {
                    switch (i) {
                        case 0: return read_into(out.id, v);
                        case 1: return read_into(out.accept, v);
                        default: return read_into(out.multiple, v);
                    }
                },
                {}, leading));
        default:
            return wrap(read_record<Download>(
                body, {"struct variant PromptReport::Download", kDownloadFields},
                [](Download& out, std::size_t i, const JsonValue& v) -> std::optional<JsonError> {
                    switch (i) {
                        case 0: return read_into(out.id, v);
                        case 1: return read_into(out.url, v);
                        case 2: return read_into(out.name, v);
                        case 3: return read_into(out.mime, v);
                        default: return read_into(out.size, v);
                    }
                },
                {}, leading));
    }
}

// Works like read_prompt_variant, with `leading` as the number of array elements taken up by the
// tag. The tests for 0, 2 and 3 leave only tag 1, renderer-gone, for the code at the end.
JsonResult<Notice> read_notice_variant(std::size_t tag, const JsonValue& body, std::size_t leading) {
    if (tag == 0) {
        auto read = read_record<LoadError>(
            body, {"struct variant Notice::LoadError", kLoadErrorFields},
            [](LoadError& out, std::size_t i, const JsonValue& v) -> std::optional<JsonError> {
                switch (i) {
                    case 0: return read_into(out.url, v);
                    case 1: return read_choice(out.error, v, kLoadErrorKinds);
                    case 2: return read_into(out.code, v);
                    default: return read_into(out.text, v);
                }
            },
            {}, leading);
        if (!read) return propagate_error(read);
        return Notice(std::move(*read));
    }
    if (tag == 2) {
        auto read = read_record<DownloadNotice>(
            body, {"struct variant Notice::Download", kDownloadNoticeFields},
            [](DownloadNotice& out, std::size_t i, const JsonValue& v) -> std::optional<JsonError> {
                switch (i) {
                    case 0: return read_into(out.id, v);
                    // An unknown phase name is an error and fails the whole notice, rather than
                    // falling back to a default phase.
                    case 1: return read_choice(out.phase, v, kDownloadPhases);
                    case 2: return read_into(out.received, v);
                    case 3: return read_into(out.total, v);
                    case 4: return read_into(out.path, v);
                    default: return read_into(out.text, v);
                }
            },
            {}, leading);
        if (!read) return propagate_error(read);
        return Notice(std::move(*read));
    }
    if (tag == 3) {
        auto read = read_record<ZoomSteps>(
            body, {"struct variant Notice::ZoomSteps", kZoomStepsFields},
            [](ZoomSteps& out, std::size_t, const JsonValue& v) { return read_into(out.steps, v); }, {}, leading);
        if (!read) return propagate_error(read);
        return Notice(*read);
    }
    auto read = read_record<RendererGone>(
        body, {"struct variant Notice::RendererGone", kRendererGoneFields},
        [](RendererGone& out, std::size_t, const JsonValue& v) { return read_into(out.crashed, v); }, {}, leading);
    if (!read) return propagate_error(read);
    return Notice(*read);
}

// Finds the tag of an internally tagged document and hands the body to
// `read_variant(tag, body, leading)`.
template <class Result, class ReadVariant>
Result read_tagged(const JsonValue& doc, std::span<const std::string_view> tags, std::string_view description,
                   ReadVariant&& read_variant) {
    // The tag may stand anywhere among the members, so all of them are scanned before the body is
    // read. For steps -1 followed by kind "zoom", the scan ends with tag 3, and the whole object
    // is passed on with nothing to skip.
    if (doc.is_object()) {
        std::optional<std::size_t> tag;
        for (const JsonMember& member : doc.as_object()) {
            if (member.key != "kind") {
                // Members are checked in document order, so text that breaks off inside an earlier
                // value is reported as cut short before anything about a later tag.
                if (!member.value.finished()) return std::unexpected(json_cut_short());
                continue;
            }
            // A second "kind" is refused even if it repeats the same name, and the error points at
            // the end of the repeated key.
            if (tag) return std::unexpected(json_duplicate_field("kind", member.key_end));
            auto read = json_read_variant_name(member.value, tags);
            if (!read) return propagate_error(read);
            tag = *read;
        }
        // Must come before the missing-field error: in text that breaks off early, the tag may
        // simply not have arrived yet.
        if (!doc.finished()) return std::unexpected(json_cut_short());
        if (!tag) return std::unexpected(json_missing_field("kind", doc.end()));
        return read_variant(*tag, doc, 0);
    }
    if (doc.is_array()) {
        const JsonArray& items = doc.as_array();
        if (items.empty()) {
            // An empty array has no element to hold the tag. As with objects, a cut-off document
            // is told apart from one that is complete but lacks its tag.
            if (!doc.finished()) return std::unexpected(json_cut_short());
            return std::unexpected(json_missing_field("kind", doc.end()));
        }
        // In the array form the tag is the first element and the fields follow in table order:
        // ["zoom", -1] gives tag 3, and a leading count of 1 makes reading start at -1.
        auto tag = json_read_variant_name(items.front(), tags);
        if (!tag) return propagate_error(tag);
        return read_variant(*tag, doc, 1);
    }
    // Neither an object nor an array can be made of this document. The description appears in the
    // type error as what was expected.
    if (!doc.finished()) return std::unexpected(json_cut_short());
    return std::unexpected(json_invalid_type(doc, description));
}

}  // namespace

// The parsed document is only visible inside the callback, so the record is built there and
// returned by value.
JsonResult<PromptReport> read_prompt_report(std::string_view text) {
    return json_read_text(text, [](const JsonValue& doc) {
        return read_tagged<JsonResult<PromptReport>>(doc, kPromptTags, "internally tagged enum PromptReport",
                                                     read_prompt_variant);
    });
}

JsonResult<Notice> read_notice(std::string_view text) {
    return json_read_text(text, [](const JsonValue& doc) {
        return read_tagged<JsonResult<Notice>>(doc, kNoticeTags, "internally tagged enum Notice", read_notice_variant);
    });
}

// Uses at, so a value outside the table throws std::out_of_range instead of reading past the end.
// The returned view points at a literal and stays valid.
std::string_view load_error_kind_text(LoadErrorKind kind) { return kLoadErrorKinds.at(static_cast<std::size_t>(kind)); }

}  // namespace vuro::webview
