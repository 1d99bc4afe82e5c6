// Sample records for the record store's and the persistence layer's tests:
// a visit log (table "history", 7 columns) and a list of marks (table
// "bookmarks", 5 columns), shaped like the records the browser keeps, so the
// tests exercise the same column types, unique and indexed fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "vuro/model/model_traits.hpp"

namespace vuro::testing {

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

}  // namespace vuro::testing

namespace vuro {

template <>
struct ModelTraits<testing::HistoryEntry> {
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
        std::make_tuple(&testing::HistoryEntry::id, &testing::HistoryEntry::url, &testing::HistoryEntry::title,
                        &testing::HistoryEntry::visits, &testing::HistoryEntry::typed,
                        &testing::HistoryEntry::last_visit, &testing::HistoryEntry::first_visit);
};

template <>
struct ModelTraits<testing::Bookmark> {
    static constexpr std::string_view table = "bookmarks";
    static constexpr std::array<FieldDescriptor, 5> fields{{
        {"id", "id", kFieldValueInteger, 1, 0, 0},
        {"url", "url", kFieldValueText, 1, 0, 1},
        {"title", "title", kFieldValueText, 1, 0, 0},
        {"position", "position", kFieldValueInteger, 1, 0, 1},
        {"added", "added", kFieldValueInteger, 1, 0, 0},
    }};
    static constexpr auto members =
        std::make_tuple(&testing::Bookmark::id, &testing::Bookmark::url, &testing::Bookmark::title,
                        &testing::Bookmark::position, &testing::Bookmark::added);
};

static_assert(ModelRecord<testing::HistoryEntry> && model_fields_match_members<testing::HistoryEntry>());
static_assert(ModelRecord<testing::Bookmark> && model_fields_match_members<testing::Bookmark>());

}  // namespace vuro
