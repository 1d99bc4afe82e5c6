// The address field controller: the text the field shows for the selected
// page, the text editing starts from, and what each edit, arrow key,
// Escape, Enter and suggestion click does. Every edit asks the library
// (on its worker) and, when allowed, the search engine's suggestion
// service for material; answers carry the query generation they were asked
// for and are dropped when the field has moved on since. User-interface
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_state.hpp"
#include "pellix/model/search_suggestions.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/persistence/database_worker.hpp"

namespace pellix {

// Suggestion requests wait for a pause in typing this long.
inline constexpr std::uint32_t kSuggestionDelayMs = 160;
inline constexpr std::uint32_t kSuggestionTimeoutSeconds = 4;
// The answer as a whole: the time-out above runs from one byte to the next,
// which a service can keep up for good, and its answer is stale long before.
inline constexpr std::uint32_t kSuggestionLimitSeconds = 10;
// A suggestion answer bigger than this is not read.
inline constexpr std::uint64_t kSuggestionByteLimit = 256 * 1024;
inline constexpr std::uint64_t kCompletionRowLimit = 300;

std::string browser_address_text(const Browser& browser);
std::string browser_address_edit_text(const Browser& browser);

void browser_address_begin_editing(const AddressBar& bar, const Browser& browser);
void browser_address_query_changed(const AddressBar& bar, const Browser& browser, std::string text);
void browser_address_move_highlight(const AddressBar& bar, bool down);
void browser_address_activate(const AddressBar& bar, const Browser& browser, const AddressSuggestion& row);
void browser_address_submit(const AddressBar& bar, const Browser& browser);
void browser_address_reset(const AddressBar& bar, const Browser& browser);
// Escape with no list open: leaves the field and gives the keys back to the
// selected tab's page, where there is one.
void browser_address_escape(const AddressBar& bar, const Browser& browser);
void browser_address_close_suggestions(const AddressBar& bar);
// The whole text the field holds, chosen, so that typing replaces it.
void browser_address_select_all(const AddressBar& bar);
void browser_address_rebuild_suggestions(const AddressBar& bar, const Browser& browser);
// The text a suggestion row's fill button puts into the field.
std::string browser_address_fill_text(const AddressSuggestion& row);

vuro::Task<void> browser_library_results_task(std::string text, vuro::persist::JobHandle<LibraryMatches> reply,
                                              AddressBar bar, Browser browser, std::uint64_t generation,
                                              bool typed_forward);
vuro::Task<void> browser_suggestion_fetch_task(std::string url, SuggestionFormat format, AddressBar bar,
                                               Browser browser, std::uint64_t generation);

}  // namespace pellix
