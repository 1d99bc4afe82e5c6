// The browser library's two record types and their traits: history entries
// (table "history", 7 columns) and bookmarks (table "bookmarks", 5 columns).
// The column order here is the order of every row, statement and comparison
// made from them; stored databases depend on it, and every stored library
// file carries the pinned declaration constants in `_vuro_schema`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "vuro/model/model_traits.hpp"
#include "vuro/persistence/model_declaration.hpp"

namespace pellix {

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

}  // namespace pellix

namespace vuro {

template <>
struct ModelTraits<pellix::HistoryEntry> {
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
        std::make_tuple(&pellix::HistoryEntry::id, &pellix::HistoryEntry::url, &pellix::HistoryEntry::title,
                        &pellix::HistoryEntry::visits, &pellix::HistoryEntry::typed, &pellix::HistoryEntry::last_visit,
                        &pellix::HistoryEntry::first_visit);
};

template <>
struct ModelTraits<pellix::Bookmark> {
    static constexpr std::string_view table = "bookmarks";
    static constexpr std::array<FieldDescriptor, 5> fields{{
        {"id", "id", kFieldValueInteger, 1, 0, 0},
        {"url", "url", kFieldValueText, 1, 0, 1},
        {"title", "title", kFieldValueText, 1, 0, 0},
        {"position", "position", kFieldValueInteger, 1, 0, 1},
        {"added", "added", kFieldValueInteger, 1, 0, 0},
    }};
    static constexpr auto members =
        std::make_tuple(&pellix::Bookmark::id, &pellix::Bookmark::url, &pellix::Bookmark::title,
                        &pellix::Bookmark::position, &pellix::Bookmark::added);
};

static_assert(ModelRecord<pellix::HistoryEntry> && model_fields_match_members<pellix::HistoryEntry>());
static_assert(ModelRecord<pellix::Bookmark> && model_fields_match_members<pellix::Bookmark>());

}  // namespace vuro

namespace vuro::persist {

template <>
struct PersistTraits<pellix::HistoryEntry> {
    static constexpr std::uint64_t declaration_constant = 0x3dc2be5d67409070ull;
    static constexpr std::uint64_t declaration_shape = 0x01b24a71caf46671ull;
};

template <>
struct PersistTraits<pellix::Bookmark> {
    static constexpr std::uint64_t declaration_constant = 0x968010635285b6acull;
    static constexpr std::uint64_t declaration_shape = 0x0118a41f085b22b0ull;
};

}  // namespace vuro::persist
