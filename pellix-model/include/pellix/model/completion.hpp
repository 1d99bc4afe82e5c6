// Address-bar completion: the inline completion (the rest of a known address
// appended to the typed text) and the suggestion list under the field, both
// pure functions of the typed text, library rows (history merged with
// bookmarks), the open tabs, the engine's suggestions and the current time.
//
// Rows are ranked by the row score (recency weight times visit count, times
// 1.4 for bookmarks), best first, equal scores by address, then input order.
// Addresses are compared by their comparison key: the page key, or the text
// itself when it has none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pellix {

struct LibraryMatch {
    std::string url;
    std::string title;
    std::int64_t last_visit = 0;  // ms since the Unix epoch; 0 = never visited
    std::uint32_t visits = 0;
    std::uint32_t typed = 0;  // visits opened by typing the address
    bool bookmarked = false;

    friend bool operator==(const LibraryMatch&, const LibraryMatch&) = default;
};

enum class PageSuggestionKind : std::uint8_t {
    Completion = 0,  // the page of the inline completion
    History = 1,
    Bookmark = 2,
    OpenTab = 3,
};

struct AddressSuggestion {
    struct Page {
        std::string url;
        std::string title;
        PageSuggestionKind kind;
        friend bool operator==(const Page&, const Page&) = default;
    };
    struct GoTo {
        std::string url;
        friend bool operator==(const GoTo&, const GoTo&) = default;
    };
    struct Search {
        std::string query;
        bool suggested;  // from the engine's suggestion service
        friend bool operator==(const Search&, const Search&) = default;
    };

    std::variant<Page, GoTo, Search> row;

    friend bool operator==(const AddressSuggestion&, const AddressSuggestion&) = default;
};

struct InlineCompletion {
    std::string text;         // the typed text as typed, then the completed rest
    std::string url;          // what Enter opens
    std::size_t typed_chars;  // scalar values typed: where the selection begins

    friend bool operator==(const InlineCompletion&, const InlineCompletion&) = default;
};

// The row score at `now_ms`; also ranks the frequent sites.
double addr_library_row_score(const LibraryMatch& row, std::int64_t now_ms);

// The list: an optional first row (the completion's page, or going to the
// typed address), the typed search, engine suggestions, then library rows.
std::vector<AddressSuggestion> addr_complete_from_library(
    std::string_view text, const std::optional<InlineCompletion>& completion, std::span<const LibraryMatch> rows,
    std::span<const std::string> open_tab_urls, std::span<const std::string> engine_suggestions, std::int64_t now_ms,
    std::size_t max_suggested, std::size_t max_library);

std::optional<InlineCompletion> addr_inline_completion(std::string_view text, std::span<const LibraryMatch> rows,
                                                       std::int64_t now_ms);

// Every term (already lowercase) occurs in the lowercased title or address
// without scheme and "www.".
bool addr_library_row_matches(std::span<const std::string> terms, const LibraryMatch& row);
// The rest of `candidate` after a case-insensitive `prefix`, in the
// candidate's own letters; none when the prefix does not match.
std::optional<std::string> addr_strip_prefix_ignore_case(std::string_view prefix, std::string_view candidate);

}  // namespace pellix
