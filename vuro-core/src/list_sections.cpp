/*
 * Translates between row indices and display positions in a list whose section headers take up
 * positions of their own. ListRowMap keeps the layout and rebuilds it on demand: its lookups
 * refresh first and then read. A registry in the core thread state finds the map of a list node
 * without keeping it alive. Events that carry positions go through app_list_translate_event, which
 * turns them into row indices or drops them.
 */
#include "vuro/core/list_sections.hpp"

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <utility>

#include "vuro/base/overloaded.hpp"
#include "vuro/core/core_thread_state.hpp"

namespace vuro {

// Mixes in the occurrence so that a section key that comes back further down gets a different
// header key. For one section key each step is reversible in 64 bits, so two occurrences of it
// cannot collide.
std::uint64_t app_list_header_key(std::uint64_t section_key, std::uint64_t occurrence) {
    return std::rotl((occurrence * 0x9E3779B97F4A7C15ULL) ^ section_key, 29) ^ 0xD1B54A32D192ED03ULL;
}

// Rebuilds when marked dirty or when the row count changed. Section keys that change under an
// equal row count go unnoticed without the mark. Section keys A A B A give header, 0, 1, header,
// 2, header, 3: rows sit at positions 1, 2, 4 and 6, headers at 0, 3 and 5.
void ListRowMap::refresh() {
    const std::size_t rows = spec_->row_count();
    if (!dirty_ && layout_.borrow()->positions.size() == rows) return;
    if (!spec_->sections) return;
    const auto& section_key = spec_->sections->section_key;
    // Built aside, so section_key runs with no borrow held and the old layout stays whole if it
    // throws.
    Layout fresh;
    // A guess of one header per four rows; more headers only cost a reallocation.
    fresh.entries.reserve(rows + rows / 4 + 1);
    fresh.positions.reserve(rows);
    std::unordered_map<std::uint64_t, std::uint64_t> occurrences;
    std::uint64_t previous = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::uint64_t key = section_key(row);
        if (row == 0 || key != previous) {
            // A key seen for the first time starts at 0, so the second A in the example above gets
            // occurrence 1.
            std::uint64_t& seen = occurrences[key];
            fresh.headers.push_back({fresh.entries.size(), app_list_header_key(key, seen)});
            ++seen;
            // A header entry carries the row it precedes, which is the first of its section.
            fresh.entries.push_back({true, row});
        }
        previous = key;
        fresh.positions.push_back(fresh.entries.size());
        fresh.entries.push_back({false, row});
    }
    *layout_.borrow_mut() = std::move(fresh);
    dirty_ = false;
}

std::size_t ListRowMap::display_count() {
    refresh();
    return layout_.borrow()->entries.size();
}

std::optional<ListDisplayEntry> ListRowMap::entry_at(std::size_t position) {
    refresh();
    auto layout = layout_.borrow();
    if (position >= layout->entries.size()) return std::nullopt;
    return layout->entries[position];
}

// The inverse of entry_at for rows: in the example above row 2 gives position 4.
std::optional<std::size_t> ListRowMap::row_position(std::size_t row) {
    refresh();
    auto layout = layout_.borrow();
    if (row >= layout->positions.size()) return std::nullopt;
    return layout->positions[row];
}

// Gives the row positions of the section around a row, both ends inclusive; a header or a position
// past the end has none. The header count includes the section's own header, so position minus
// count is the row index. In the example, position 4 gives the range 4 to 4 with two headers
// before it, hence row 2.
std::optional<ListSectionRange> ListRowMap::section_range(std::size_t position) {
    refresh();
    auto layout = layout_.borrow();
    if (position >= layout->entries.size() || layout->entries[position].header) return std::nullopt;
    const auto& headers = layout->headers;
    // Finds the first header below the position; the one before it opens the section.
    const auto after = std::upper_bound(headers.begin(), headers.end(), position,
                                        [](std::size_t at, const Header& header) { return at < header.position; });
    const std::size_t before = static_cast<std::size_t>(after - headers.begin());
    if (before == 0) return std::nullopt;
    const std::size_t end = before < headers.size() ? headers[before].position : layout->entries.size();
    return ListSectionRange{headers[before - 1].position + 1, end - 1, before};
}

// Only an exact hit counts, so a row position gives none.
std::optional<std::uint64_t> ListRowMap::header_key_at(std::size_t position) {
    refresh();
    auto layout = layout_.borrow();
    const auto& headers = layout->headers;
    const auto found = std::lower_bound(headers.begin(), headers.end(), position,
                                        [](const Header& header, std::size_t at) { return header.position < at; });
    if (found == headers.end() || found->position != position) return std::nullopt;
    return found->key;
}

// The caller holds the owning pointer. The registry entry expires once the last owner lets go.
std::shared_ptr<ListRowMap> app_list_layout_new(NodeId list, std::shared_ptr<const ListSpec> spec) {
    auto layout = std::make_shared<ListRowMap>(std::move(spec));
    app_list_layout_register(list, layout);
    return layout;
}

// Called on each registration, which keeps entries of vanished lists from piling up.
void app_list_registry_prune() {
    auto registry = tree_core_state().list_layouts.borrow_mut();
    std::erase_if(*registry, [](const auto& entry) { return entry.second.expired(); });
}

void app_list_layout_register(NodeId list, const std::shared_ptr<ListRowMap>& layout) {
    app_list_registry_prune();
    (*tree_core_state().list_layouts.borrow_mut())[list.pack()] = layout;
}

std::shared_ptr<ListRowMap> app_list_layout_of(NodeId list) {
    auto registry = tree_core_state().list_layouts.borrow();
    const auto found = registry->find(list.pack());
    return found != registry->end() ? found->second.lock() : nullptr;
}

namespace {

// The row at a position that a signed reading would call negative passes as is.
bool reads_negative(std::uint64_t position) { return static_cast<std::int64_t>(position) < 0; }

std::optional<std::size_t> row_at(ListRowMap& layout, std::uint64_t position) {
    const std::optional<ListDisplayEntry> entry = layout.entry_at(position);
    if (!entry || entry->header) return std::nullopt;
    return entry->row;
}

}  // namespace

std::optional<PieceEvent> app_list_translate_event(std::uint64_t packed_node, PieceEvent event) {
    const std::shared_ptr<ListRowMap> layout = app_list_layout_of(NodeId::unpack(packed_node));
    // A list without a live map has no headers to count, so its positions pass as they are.
    if (!layout) return event;
    return std::visit(Overloaded{
                          [&](PieceEvent::ItemSelected& selected) -> std::optional<PieceEvent> {
                              if (reads_negative(selected.index)) return std::move(event);
                              const std::optional<std::size_t> row = row_at(*layout, selected.index);
                              // Selecting a header or a position past the end drops the whole
                              // event.
                              if (!row) return std::nullopt;
                              return PieceEvent(PieceEvent::ItemSelected{*row});
                          },
                          [&](PieceEvent::RowActivated& activated) -> std::optional<PieceEvent> {
                              // A negative index is dropped here, whereas ItemSelected passes it
                              // on.
                              const std::optional<std::size_t> row =
                                  reads_negative(activated.index) ? std::nullopt : row_at(*layout, activated.index);
                              if (!row) return std::nullopt;
                              return PieceEvent(PieceEvent::RowActivated{*row});
                          },
                          [&](PieceEvent::RowsSelected& selected) -> std::optional<PieceEvent> {
                              std::vector<std::uint64_t> rows;
                              // Unusable positions are left out one by one, and the event is
                              // delivered even if no row remains. In the example, positions 0, 1
                              // and 4 become rows 0 and 2.
                              for (std::uint64_t position : selected.rows)
                                  if (!reads_negative(position))
                                      if (const std::optional<std::size_t> row = row_at(*layout, position))
                                          rows.push_back(*row);
                              return PieceEvent(PieceEvent::RowsSelected{std::move(rows)});
                          },
                          [&](auto&) -> std::optional<PieceEvent> { return std::move(event); },
                      },
                      event.value);
}

}  // namespace vuro
