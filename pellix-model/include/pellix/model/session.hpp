// The saved tab session stored as compact JSON in "pellix.session", and the
// pruning of tabs not viewed for too long when it is restored.
//
// Writing gives {"tabs":[{"url":..,"title":..,"viewed":..}],"selected":..}
// with the keys in that order. Reading is strict (one value, white space
// only around it, no key given twice, no wrong types, nesting bounded) but
// accepts each record as an object in any key order or as an array of its
// fields, and ignores unknown keys; an unreadable text is the empty session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellix {

struct SavedTab {
    std::string url;
    std::string title;
    std::int64_t viewed = 0;  // ms since the Unix epoch; 0 or less: never recorded

    friend bool operator==(const SavedTab&, const SavedTab&) = default;
};

struct Session {
    std::vector<SavedTab> tabs;  // tab-strip order
    std::size_t selected = 0;

    friend bool operator==(const Session&, const Session&) = default;
};

std::string addr_session_to_json(const Session& session);
// Never fails: an unreadable text gives the empty session; the selection is
// clamped to the last tab.
Session addr_session_from_json(std::string_view text);

// Drops tabs viewed longer than `max_age_ms` before `now_ms`, keeping the
// selected tab and tabs without a time; the selection follows its tab.
void addr_session_drop_stale_tabs(Session& session, std::int64_t now_ms, std::int64_t max_age_ms);

}  // namespace pellix
