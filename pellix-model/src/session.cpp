/*
 * Saves the open tabs as JSON, reads them back and drops tabs that have not been viewed for too
 * long. Reading goes from the session object to its tab list to each tab, and an error at any
 * level travels up until addr_session_from_json replaces the whole session with an empty one. The
 * selected index is corrected after reading and again after dropping tabs, so that it points at a
 * tab whenever there is one.
 */
#include "pellix/model/session.hpp"

#include <limits>
#include <unordered_set>

#include "vuro/base/expected.hpp"
#include "vuro/base/json_parse.hpp"
#include "vuro/base/json_read.hpp"
#include "vuro/base/json_store.hpp"
#include "vuro/base/json_write.hpp"

namespace pellix {

namespace {

using vuro::json_store;
using vuro::JsonError;
using vuro::JsonField;
using vuro::JsonResult;
using vuro::JsonStructShape;
using vuro::JsonValue;

// A field's position here is the number that the callback in read_session receives, so the two
// must change together.
constexpr JsonField kSessionFields[] = {{"tabs", true}, {"selected", false}};
constexpr JsonStructShape kSessionShape{"struct Session", kSessionFields};
// The switch in read_tab relies on this order: url is 0, title is 1 and viewed is 2.
constexpr JsonField kTabFields[] = {{"url", true}, {"title", false}, {"viewed", false}};
constexpr JsonStructShape kTabShape{"struct SavedTab", kTabFields};

// The struct reader refuses a repeated field; a repeated unknown key makes
// the text just as unreadable.
std::optional<JsonError> repeated_key(const JsonValue& body) {
    // Looks at the members of this one object and not deeper. read_session and read_tab each call
    // it on their own object. A value of another type passes, and the struct reader deals with it.
    if (!body.is_object()) return std::nullopt;
    std::unordered_set<std::string_view> keys;
    for (const vuro::JsonMember& member : body.as_object()) {
        if (!keys.insert(member.key).second) return vuro::json_duplicate_field(member.key, member.key_end);
    }
    return std::nullopt;
}

JsonResult<SavedTab> read_tab(const JsonValue& body) {
    if (auto error = repeated_key(body)) return std::unexpected(std::move(*error));
    SavedTab tab;
    auto error = vuro::json_read_struct(body, kTabShape, [&](std::size_t field, const JsonValue& value) {
        switch (field) {
            case 0: return json_store(vuro::json_read_string(value), tab.url);
            case 1: return json_store(vuro::json_read_string(value), tab.title);
            default: return json_store(vuro::json_read_i64(value), tab.viewed);
        }
    });
    if (error) return std::unexpected(std::move(*error));
    return tab;
}

JsonResult<std::vector<SavedTab>> read_tabs(const JsonValue& value) {
    if (!value.is_array()) return std::unexpected(vuro::json_invalid_type(value, "a sequence"));
    std::vector<SavedTab> tabs;
    tabs.reserve(value.as_array().size());
    for (const JsonValue& item : value.as_array()) {
        auto tab = read_tab(item);
        // One unreadable tab fails the whole list rather than being skipped.
        if (!tab) return vuro::propagate_error(tab);
        tabs.push_back(std::move(*tab));
    }
    return tabs;
}

JsonResult<Session> read_session(const JsonValue& body) {
    if (auto error = repeated_key(body)) return std::unexpected(std::move(*error));
    Session session;
    std::uint64_t selected = 0;
    auto error = vuro::json_read_struct(body, kSessionShape, [&](std::size_t field, const JsonValue& value) {
        if (field == 0) return json_store(read_tabs(value), session.tabs);
        // The limit is the largest size_t, so that the cast below does not cut the number short.
        return json_store(vuro::json_read_unsigned(value, std::numeric_limits<std::size_t>::max(), "usize"), selected);
    });
    if (error) return std::unexpected(std::move(*error));
    session.selected = static_cast<std::size_t>(selected);
    return session;
}

// The keys must match the names in kTabFields, or a saved session could not be read back.
JsonValue tab_value(const SavedTab& tab) {
    JsonValue value = JsonValue::object();
    value.set("url", tab.url);
    value.set("title", tab.title);
    value.set("viewed", tab.viewed);
    return value;
}

// Subtracts without signed overflow, which would be undefined behaviour. Overflow with a negative
// b means the true result is too large and gives the maximum; with a positive b it is too small
// and gives the minimum.
std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

std::string addr_session_to_json(const Session& session) {
    JsonValue tabs = JsonValue::array();
    for (const SavedTab& tab : session.tabs) tabs.push_back(tab_value(tab));
    JsonValue root = JsonValue::object();
    root.set("tabs", std::move(tabs));
    root.set("selected", static_cast<std::uint64_t>(session.selected));
    return vuro::json_write(root, vuro::JsonStyle::compact);
}

Session addr_session_from_json(std::string_view text) {
    auto read = vuro::json_read_text(text, read_session);
    if (!read) return {};
    Session session = std::move(*read);
    // An index past the end moves to the last tab: 7 with three tabs becomes 2. The empty case is
    // separate because size() - 1 would wrap around.
    if (session.selected >= session.tabs.size()) session.selected = session.tabs.empty() ? 0 : session.tabs.size() - 1;
    return session;
}

// Keeps the selected tab whatever its age, and any tab whose viewed time is zero or negative. A
// tab exactly max_age_ms old stays too, as the comparison is strict.
void addr_session_drop_stale_tabs(Session& session, std::int64_t now_ms, std::int64_t max_age_ms) {
    std::vector<SavedTab> kept;
    kept.reserve(session.tabs.size());
    std::size_t selected = 0;
    for (std::size_t i = 0; i < session.tabs.size(); ++i) {
        SavedTab& tab = session.tabs[i];
        const bool is_selected = i == session.selected;
        if (tab.viewed > 0 && !is_selected && saturating_sub(now_ms, tab.viewed) > max_age_ms) continue;
        // The size of kept before the push is the tab's new index. If the first of three tabs is
        // dropped and the third was selected, the index goes from 2 to 1. If the old index was out
        // of range, no tab matches and the first one is selected.
        if (is_selected) selected = kept.size();
        kept.push_back(std::move(tab));
    }
    session.tabs = std::move(kept);
    session.selected = session.tabs.empty() ? 0 : std::min(selected, session.tabs.size() - 1);
}

}  // namespace pellix
