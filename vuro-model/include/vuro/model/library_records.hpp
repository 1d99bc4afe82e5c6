// The browser library's two record types and their traits: history entries
// (table "history", 7 columns) and bookmarks (table "bookmarks", 5 columns).
// The column order here is the order of every row, statement and comparison
// made from them; stored databases depend on it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "vuro/model/model_traits.hpp"

namespace vuro {

struct HistoryEntry {
    std::uint64_t id = 0;
    std::string url;
    std::string title;
    std::int64_t visits = 0;
    std::int64_t typed = 0;
    std::int64_t last_visit = 0;   // milliseconds since the Unix epoch
    std::int64_t first_visit = 0;  // milliseconds since the Unix epoch

    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

struct Bookmark {
    std::uint64_t id = 0;
    std::string url;
    std::string title;
    std::int64_t position = 0;
    std::int64_t added = 0;  // milliseconds since the Unix epoch

    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

template <>
struct ModelTraits<HistoryEntry> {
    static constexpr std::string_view table = "history";
    static constexpr std::array<FieldDescriptor, 7> fields{{
        {"id", "id", kFieldValueInteger, 1, 0, 0},
        {"url", "url", kFieldValueText, 1, 1, 0},
        {"title", "title", kFieldValueText, 1, 0, 0},
        {"visits", "visits", kFieldValueInteger, 1, 0, 0},
        {"typed", "typed", kFieldValueInteger, 1, 0, 0},
        {"last_visit", "last_visit", kFieldValueInteger, 1, 0, 1},
        {"first_visit", "first_visit", kFieldValueInteger, 1, 0, 0},
    }};
    static constexpr auto members =
        std::make_tuple(&HistoryEntry::id, &HistoryEntry::url, &HistoryEntry::title, &HistoryEntry::visits,
                        &HistoryEntry::typed, &HistoryEntry::last_visit, &HistoryEntry::first_visit);
};

template <>
struct ModelTraits<Bookmark> {
    static constexpr std::string_view table = "bookmarks";
    static constexpr std::array<FieldDescriptor, 5> fields{{
        {"id", "id", kFieldValueInteger, 1, 0, 0},
        {"url", "url", kFieldValueText, 1, 0, 1},
        {"title", "title", kFieldValueText, 1, 0, 0},
        {"position", "position", kFieldValueInteger, 1, 0, 1},
        {"added", "added", kFieldValueInteger, 1, 0, 0},
    }};
    static constexpr auto members = std::make_tuple(&Bookmark::id, &Bookmark::url, &Bookmark::title,
                                                    &Bookmark::position, &Bookmark::added);
};

static_assert(ModelRecord<HistoryEntry> && model_fields_match_members<HistoryEntry>());
static_assert(ModelRecord<Bookmark> && model_fields_match_members<Bookmark>());

}  // namespace vuro
