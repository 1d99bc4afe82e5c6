// The library pane: bookmarks, history and downloads in one page, a picker
// between them, one search text that narrows the shown section, the clear
// button of the section, and done, which closes the pane. The pane is built
// anew each time the browser's library value opens it and owns its state;
// switching sections clears the search and leaves editing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "browser/browser_state.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

struct LibraryPane {
    vuro::Signal<std::optional<std::uint64_t>> choice;  // the picker's; drives `section`
    vuro::Signal<std::size_t> section;                  // 0 bookmarks, 1 history, else downloads
    vuro::Signal<std::string> query;
    vuro::Signal<bool> editing;
    vuro::Signal<std::vector<std::string>> page_state;  // the navigation page's own
};

// The state under the current owner, opened on `initial`.
LibraryPane library_pane_state(std::uint8_t initial);

std::size_t view_library_pane_section(const LibraryPane& pane);
bool view_pane_shows_history(const LibraryPane& pane);
bool view_pane_shows_downloads(const LibraryPane& pane);
// The list of `section`.
vuro::pieces::BoxedPiece view_library_pane_content(const Browser& browser, const LibraryPane& pane,
                                                   std::size_t section);

// The whole pane; the builder of the browser's library route.
vuro::pieces::BoxedPiece library_pane(Browser browser, std::uint8_t initial);
// The pane over state made by `library_pane_state`.
vuro::pieces::BoxedPiece library_pane_view(Browser browser, LibraryPane pane);

}  // namespace pellix
