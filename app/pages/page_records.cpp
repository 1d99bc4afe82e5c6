/*
 * Turns JSON text into records and downloads back into text, and makes the script calls for
 * finding text in a page. Reading goes from the parser through `FieldReader`, which places the
 * fields, to the typed field functions, which check each one; a failure comes back as its reason
 * in words. The names and forms that the downloads writer puts out are those the reader accepts,
 * so the two must change together. The find functions only build the script text and read its
 * answer; the matches and the current position live in the page.
 */
#include "pages/page_records.hpp"

#include <fmt/format.h>

#include "pellix/model/address_forms.hpp"
#include "vuro/base/json_parse.hpp"
#include "vuro/base/json_write.hpp"
#include "vuro/base/overloaded.hpp"

namespace pellix {

using vuro::JsonValue;

namespace {

// The result converts to a failed `ReadResult` of whatever type the caller returns, so one helper
// serves them all.
std::unexpected<std::string> fail(std::string reason) { return std::unexpected(std::move(reason)); }

// A record's fields, from its object form (by name, each once) or its array
// form (by position). Fields after `required` may be missing.
class FieldReader {
public:
    // A field's place in `names` is its index in the reader, for both forms. `required` counts
    // from the front, so optional names must come last. With five names and `required` 3, an array
    // of 3 to 5 elements opens and one of 2 or 6 fails. The reader keeps pointers into `value`,
    // which must outlive it.
    static ReadResult<FieldReader> open(const JsonValue& value, std::span<const std::string_view> names,
                                        std::size_t required) {
        FieldReader reader;
        reader.values_.assign(names.size(), nullptr);
        if (value.is_array()) {
            const auto& items = value.as_array();
            if (items.size() > names.size()) return fail("too many elements");
            if (items.size() < required) return fail("too few elements");
            for (std::size_t i = 0; i < items.size(); ++i) reader.values_[i] = &items[i];
            return reader;
        }
        if (!value.is_object()) return fail("expected an object");
        for (const auto& member : value.as_object()) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                // A member whose name is not listed is passed over, so objects with extra fields
                // still read.
                if (member.key != names[i]) continue;
                // A filled slot means the name has come before. A member holding JSON null fills
                // its slot too, so it counts as present and is left to the field functions to
                // judge.
                if (reader.values_[i] != nullptr) return fail(fmt::format("duplicate field `{}`", names[i]));
                reader.values_[i] = &member.value;
            }
        }
        for (std::size_t i = 0; i < required; ++i) {
            if (reader.values_[i] == nullptr) return fail(fmt::format("missing field `{}`", names[i]));
        }
        return reader;
    }
    // Gives null for an optional field that was not there. The index is not checked against the
    // number of names.
    const JsonValue* operator[](std::size_t i) const { return values_[i]; }

private:
    std::vector<const JsonValue*> values_;
};

// Only an absent field gets the fallback; one that is present with another type, null included, is
// an error.
ReadResult<std::string> string_field(const JsonValue* value, std::string fallback = {}) {
    if (value == nullptr) return fallback;
    if (!value->is_string()) return fail("expected a string");
    return value->as_string();
}

// Reads through the pointer without a null check, so it may be used only for fields that `open`
// was told to require.
ReadResult<bool> bool_field(const JsonValue* value) {
    if (!value->is_bool()) return fail("expected a boolean");
    return value->as_bool();
}

// An absent field reads as 0. A caller that must tell absence from 0 has to look at the pointer
// itself, as is done for `total`.
ReadResult<std::uint64_t> unsigned_field(const JsonValue* value) {
    if (value == nullptr) return 0;
    if (value->kind() != vuro::JsonKind::unsigned_int) return fail("expected an unsigned integer");
    return value->as_unsigned();
}

// A number can arrive in either integer kind, so both are taken. The bound comes before the cast:
// 9223372036854775807 still fits, and one more is refused instead of turning negative. The field
// must be present.
ReadResult<std::int64_t> signed_field(const JsonValue* value) {
    if (value->kind() == vuro::JsonKind::signed_int) return value->as_signed();
    if (value->kind() == vuro::JsonKind::unsigned_int && value->as_unsigned() <= INT64_MAX) {
        return static_cast<std::int64_t>(value->as_unsigned());
    }
    return fail("expected a signed integer");
}

// Takes the text "Running" or "Done", or an object with the single member "Failed" holding the
// message, such as {"Failed":"disk full"}.
ReadResult<DownloadState> state_field(const JsonValue* value) {
    if (value->is_string()) {
        if (value->as_string() == "Running") return DownloadRunning{};
        if (value->as_string() == "Done") return DownloadDone{};
        return fail("unknown download state");
    }
    // The size is tested before the first member is looked at, so an empty object falls through to
    // the error.
    if (value->is_object() && value->as_object().size() == 1 && value->as_object()[0].key == "Failed" &&
        value->as_object()[0].value.is_string()) {
        return DownloadFailed{value->as_object()[0].value.as_string()};
    }
    return fail("unknown download state");
}

ReadResult<Download> download_from(const JsonValue& value) {
    static constexpr std::string_view kNames[] = {"id", "name", "url", "location", "received", "total", "state"};
    // An array must hold all seven elements, as position alone tells them apart. An object needs
    // only the first three; `location` then reads as empty and `received` as 0.
    auto fields = FieldReader::open(value, kNames, value.is_array() ? 7 : 3);
    if (!fields) return std::unexpected(fields.error());
    // `state` is needed too, but it stands behind optional names, where the count of required ones
    // cannot reach it. `state_field` relies on this check.
    if ((*fields)[6] == nullptr) return fail("missing field `state`");
    Download download;
    auto id = signed_field((*fields)[0]);
    auto name = string_field((*fields)[1]);
    auto url = string_field((*fields)[2]);
    auto location = string_field((*fields)[3]);
    auto received = unsigned_field((*fields)[4]);
    auto state = state_field((*fields)[6]);
    if (!id) return std::unexpected(id.error());
    if (!name) return std::unexpected(name.error());
    if (!url) return std::unexpected(url.error());
    if (!location) return std::unexpected(location.error());
    if (!received) return std::unexpected(received.error());
    if (!state) return std::unexpected(state.error());
    // Absent and null both leave `total` unset, meaning not known, which differs from a total of
    // 0. That is why `unsigned_field`, which makes absence 0, is not used here.
    if (const JsonValue* total = (*fields)[5]; total != nullptr && !total->is_null()) {
        if (total->kind() != vuro::JsonKind::unsigned_int) return fail("expected an unsigned integer");
        download.total = total->as_unsigned();
    }
    download.id = *id;
    download.name = std::move(*name);
    download.url = std::move(*url);
    download.location = std::move(*location);
    download.received = *received;
    download.state = std::move(*state);
    return download;
}

// Whatever is not an unsigned number in an object counts as 0. The cast keeps the low 32 bits,
// which is ample for the script's counts, as it stops at 1000 marks.
std::uint32_t counter(const JsonValue& answer, std::string_view name) {
    if (!answer.is_object()) return 0;
    const JsonValue* value = answer.find(name);
    if (value == nullptr || value->kind() != vuro::JsonKind::unsigned_int) return 0;
    return static_cast<std::uint32_t>(value->as_unsigned());
}

// Marks every match with a highlight element (at most 1000), selects with
// wrap-around, and answers {current, total} from each call. A mark's text is
// dark whatever the page's: a light text, as a dark header's, read on the
// pale highlights at 1.3 to 2.2.
constexpr std::string_view kFindScript = R"JS((window.__pellixFind || (window.__pellixFind = (function () {
  var CLASS = "__pellix_find", CURRENT = "current", LIMIT = 1000;
  var marks = [], index = -1, styled = false;
  function state() { return {current: marks.length ? index + 1 : 0, total: marks.length}; }
  function addStyle() {
    if (styled) return;
    styled = true;
    var style = document.createElement("style");
    style.textContent = "." + CLASS + "{background:#ffe066;color:#000;border-radius:2px}" +
      "." + CLASS + "." + CURRENT + "{background:#ff9632}";
    (document.head || document.documentElement).appendChild(style);
  }
  function skipped(node) {
    for (var el = node.parentElement; el; el = el.parentElement) {
      var tag = el.tagName;
      if (tag === "SCRIPT" || tag === "STYLE" || tag === "NOSCRIPT" || tag === "TEXTAREA") return true;
    }
    return false;
  }
  function select(i) {
    if (!marks.length) return state();
    if (index >= 0 && marks[index]) marks[index].classList.remove(CURRENT);
    index = ((i % marks.length) + marks.length) % marks.length;
    var mark = marks[index];
    mark.classList.add(CURRENT);
    mark.scrollIntoView({block: "center", inline: "nearest"});
    return state();
  }
  function clear() {
    for (var i = 0; i < marks.length; i++) {
      var mark = marks[i], parent = mark.parentNode;
      if (!parent) continue;
      parent.replaceChild(document.createTextNode(mark.textContent), mark);
      parent.normalize();
    }
    marks = [];
    index = -1;
    return state();
  }
  // Where each small-letter position begins and ends in the page's text: a
  // capital such as the dotted I becomes two units when made small, and the
  // marks must still hold the page's own letters of the match.
  function bounds(text, lower) {
    if (lower.length === text.length) return null;
    var starts = [], ends = [];
    for (var i = 0; i < text.length;) {
      var point = text.codePointAt(i), width = point > 0xffff ? 2 : 1;
      var size = String.fromCodePoint(point).toLowerCase().length;
      for (var j = 0; j < size; j++) {
        starts.push(i);
        ends.push(j ? i + width : i);
      }
      i += width;
    }
    starts.push(text.length);
    ends.push(text.length);
    return {starts: starts, ends: ends};
  }
  function search(query) {
    clear();
    if (!query) return state();
    addStyle();
    var needle = String(query).toLowerCase();
    var root = document.body || document.documentElement;
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    var nodes = [];
    for (var n = walker.nextNode(); n; n = walker.nextNode()) if (!skipped(n)) nodes.push(n);
    for (var k = 0; k < nodes.length && marks.length < LIMIT; k++) {
      var node = nodes[k], text = node.nodeValue, lower = text.toLowerCase();
      var at = lower.indexOf(needle);
      if (at < 0) continue;
      var fragment = document.createDocumentFragment(), from = 0, map = bounds(text, lower);
      while (at >= 0 && marks.length < LIMIT) {
        var past = at + needle.length;
        var start = map ? map.starts[at] : at, end = map ? map.ends[past] : past;
        if (start > from) fragment.appendChild(document.createTextNode(text.slice(from, start)));
        var mark = document.createElement("mark");
        mark.className = CLASS;
        mark.textContent = text.slice(Math.max(start, from), end);
        fragment.appendChild(mark);
        marks.push(mark);
        from = end;
        at = lower.indexOf(needle, past);
      }
      if (from < text.length) fragment.appendChild(document.createTextNode(text.slice(from)));
      node.parentNode.replaceChild(fragment, node);
    }
    return marks.length ? select(0) : state();
  }
  return {
    search: search,
    next: function () { return select(index + 1); },
    previous: function () { return select(index - 1); },
    select: select,
    clear: clear
  };
})())))JS";

}  // namespace

// All five fields are required, so the pointers given to `bool_field` are never null. The texts
// are checked before the flags, so with both wrong the error speaks of the string.
ReadResult<NavigationState> library_navigation_state_from_json(std::string_view text) {
    auto value = vuro::json_parse(text);
    if (!value) return fail(value.error().to_string());
    static constexpr std::string_view kNames[] = {"url", "title", "can_go_back", "can_go_forward", "loading"};
    auto fields = FieldReader::open(*value, kNames, 5);
    if (!fields) return std::unexpected(fields.error());
    auto url = string_field((*fields)[0]);
    auto title = string_field((*fields)[1]);
    auto back = bool_field((*fields)[2]);
    auto forward = bool_field((*fields)[3]);
    auto loading = bool_field((*fields)[4]);
    if (!url || !title) return fail("expected a string");
    if (!back || !forward || !loading) return fail("expected a boolean");
    return NavigationState{std::move(*url), std::move(*title), *back, *forward, *loading};
}

// For text whose whole value is one JSON string: "\"a\"" with its quotes gives a, while a bare a
// fails.
ReadResult<std::string> library_json_string_from_str(std::string_view text) {
    auto value = vuro::json_parse(text);
    if (!value) return fail(value.error().to_string());
    if (!value->is_string()) return fail("expected a string");
    return value->as_string();
}

ReadResult<JsonValue> library_json_value_from_str(std::string_view text) {
    auto value = vuro::json_parse(text);
    if (!value) return fail(value.error().to_string());
    return std::move(*value);
}

// The script is an expression that yields the finder object. The page keeps that object under its
// window, so sending the script again finds the same marks and position and does not start over.
std::string_view library_find_script() { return kFindScript; }

// The whole script goes before each call, so the call also works on a page that has not had it
// yet. The query is written as a JSON string, which keeps quotes and backslashes inside the
// argument: a"b becomes .search("a\"b").
std::string library_find_search_call(std::string_view query) {
    std::string out(kFindScript);
    out.append(".search(");
    vuro::json_append_string(out, query);
    out.push_back(')');
    return out;
}

// The method is pasted in as it stands and called without arguments, so it should be `next`,
// `previous` or `clear`. The script is passed as an argument and not as part of the format, where
// its braces would be taken for fields.
std::string library_find_call(std::string_view method) { return fmt::format("{}.{}()", kFindScript, method); }

// The answer {"current":3,"total":12} gives 3 and 12. A failed parse is not reported, so callers
// get counts and no error.
FindCounts library_find_counts(std::string_view answer) {
    const JsonValue value = library_json_value_from_str(answer).value_or(JsonValue());
    return {counter(value, "current"), counter(value, "total")};
}

// All or nothing: the first record that fails ends the read with its reason, and the records
// before it are dropped. An empty array gives an empty list.
ReadResult<std::vector<Download>> library_downloads_from_json(std::string_view text) {
    auto value = vuro::json_parse(text);
    if (!value) return fail(value.error().to_string());
    if (!value->is_array()) return fail("expected an array");
    std::vector<Download> downloads;
    for (const JsonValue& item : value->as_array()) {
        auto download = download_from(item);
        if (!download) return std::unexpected(download.error());
        // A file from before downloads were kept without a password: it goes
        // on reading, and so from the next write.
        download->url = addr_without_credentials(download->url);
        downloads.push_back(std::move(*download));
    }
    return downloads;
}

// Appends to `out` without clearing it, so the caller decides what stands before the list. No
// downloads give [].
void library_downloads_to_json(const std::vector<Download>& downloads, std::string& out) {
    out.push_back('[');
    for (std::size_t i = 0; i < downloads.size(); ++i) {
        const Download& d = downloads[i];
        if (i > 0) out.push_back(',');
        // The doubled brace is how the format writes a single one: id 7 gives {"id":7,"name":.
        out.append(fmt::format("{{\"id\":{},\"name\":", d.id));
        vuro::json_append_string(out, d.name);
        out.append(",\"url\":");
        vuro::json_append_string(out, d.url);
        out.append(",\"location\":");
        vuro::json_append_string(out, d.location);
        out.append(fmt::format(",\"received\":{},\"total\":", d.received));
        // An unknown total is written as null, which `download_from` reads back as unset.
        out.append(d.total ? fmt::format("{}", *d.total) : "null");
        out.append(",\"state\":");
        // Each state needs its own case here, or the visit does not compile. The words must stay
        // those that `state_field` compares with, or the list can no longer be read back.
        std::visit(vuro::Overloaded{
                       [&](const DownloadRunning&) { out.append("\"Running\""); },
                       [&](const DownloadDone&) { out.append("\"Done\""); },
                       [&](const DownloadFailed& failed) {
                           out.append("{\"Failed\":");
                           vuro::json_append_string(out, failed.message);
                           out.push_back('}');
                       },
                   },
                   d.state);
        out.push_back('}');
    }
    out.push_back(']');
}

}  // namespace pellix
