// The library pane's asynchronously loaded lists (history, bookmarks,
// favourite sites) and its section effect. Each resource reloads when the
// library changes (`library_revision`), when its version is raised and, for
// history, when the search text changes; the read runs on the library
// worker and a task hands the rows back.
//
// Invariant: only the newest load of a resource writes. Starting a load
// cancels the task of the one before, and a task that still finds a newer
// load started when its answer arrives writes neither rows nor state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/history_search.hpp"
#include "library/library_queries.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

enum class LoadState : std::uint8_t { Loading, Ready };

inline constexpr std::uint64_t kFavoritesRecentLimit = 400;

// Shared by a loader effect and its tasks.
struct LoaderState {
    std::uint64_t generation = 0;
    std::uint64_t task = 0;  // the task of the load in flight; 0 for none
};

template <class Row>
struct LibraryResource {
    vuro::Signal<std::vector<Row>> list;
    vuro::Signal<std::uint64_t> version;
    vuro::Signal<LoadState> state;
    // Set by the first read's answer and kept: until then an empty list
    // only means nothing is known yet, and no list tells that it is empty.
    vuro::Signal<bool> answered;
    std::shared_ptr<vuro::RefCell<LoaderState>> loader;
};

// Each creates its signals and loader effect under the current owner and
// starts the first load at once.
LibraryResource<HistoryEntry> library_history_resource(vuro::Signal<std::vector<HistoryEntry>> list,
                                                       vuro::Signal<std::string> search);
// The whole history read as one index for the history list's in-memory search.
LibraryResource<HistoryIndex> library_history_index_resource(vuro::Signal<std::vector<HistoryIndex>> holder);
LibraryResource<Bookmark> library_bookmarks_resource(vuro::Signal<std::vector<Bookmark>> list);
LibraryResource<LibraryMatch> library_favorites_resource(vuro::Signal<std::vector<LibraryMatch>> list);

// Switching sections clears the search text and leaves edit mode.
void library_section_effect(vuro::Signal<std::size_t> section, vuro::Signal<std::string> search,
                            vuro::Signal<bool> editing);

}  // namespace pellix
