// The display layout of a list with sections: each run of consecutive rows
// that share a section key is preceded by a header, and the native list sees
// one flat sequence of positions, headers and rows mixed. The layout maps
// positions to rows and back, gives each header a key that stays the same
// while the sections keep their order (so header cells are reused), and is
// rebuilt lazily: when marked dirty, or when the row count changed.
//
// The tree host's list record holds the layout; the per-thread registry only
// refers to it weakly. Section-key callbacks must not reach the list model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "vuro/base/ref_cell.hpp"
#include "vuro/core/list_records.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/piece_event.hpp"

namespace vuro {

struct ListDisplayEntry {
    bool header = false;
    std::size_t row = 0;  // a header's row is the first row of its section
};

// A row position's section: its first and last row positions, and the
// number of headers before it (a row position minus it is the row index).
struct ListSectionRange {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t headers_before = 0;
};

class ListRowMap {
public:
    explicit ListRowMap(std::shared_ptr<const ListSpec> spec) : spec_(std::move(spec)) {}

    void mark_dirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }
    // Rebuilds when dirty or when the row count changed; one comparison otherwise.
    void refresh();

    // Each refreshes first.
    std::size_t display_count();
    std::optional<ListDisplayEntry> entry_at(std::size_t position);
    std::optional<std::size_t> row_position(std::size_t row);
    std::optional<ListSectionRange> section_range(std::size_t position);
    // The key of the header at the position; none for a row or past the end.
    std::optional<std::uint64_t> header_key_at(std::size_t position);

private:
    struct Header {
        std::size_t position = 0;
        std::uint64_t key = 0;
    };
    struct Layout {
        std::vector<ListDisplayEntry> entries;
        std::vector<std::size_t> positions;  // by row
        std::vector<Header> headers;         // by position
    };

    std::shared_ptr<const ListSpec> spec_;
    RefCell<Layout> layout_;
    bool dirty_ = true;
};

// rotate_left((occurrence * 0x9E3779B97F4A7C15) ^ section_key, 29) ^ 0xD1B54A32D192ED03.
std::uint64_t app_list_header_key(std::uint64_t section_key, std::uint64_t occurrence);

// Creates a dirty layout for the list node and registers it.
std::shared_ptr<ListRowMap> app_list_layout_new(NodeId list, std::shared_ptr<const ListSpec> spec);
// Drops the registry's entries whose layouts are gone.
void app_list_registry_prune();
// Prunes, then registers this one.
void app_list_layout_register(NodeId list, const std::shared_ptr<ListRowMap>& layout);
// The live layout of the node, if any.
std::shared_ptr<ListRowMap> app_list_layout_of(NodeId list);

// Rewrites the list events of a sectioned list from positions to rows:
// selection (6) and activation (7) of a header or past the end are dropped
// (none); a multi-selection (10) keeps only the rows, also when none is left.
// Other events, and events of lists without a live layout, pass unchanged.
std::optional<PieceEvent> app_list_translate_event(std::uint64_t packed_node, PieceEvent event);

}  // namespace vuro
