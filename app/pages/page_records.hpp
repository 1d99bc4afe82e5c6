// The texts the browser reads from and writes to pages and preferences:
// the web view's navigation state, page-script answers (one JSON string or
// any JSON value), the find-in-page script with its call texts and counters,
// and the downloads list. Pure functions. Readers take the whole text as one
// value with only white space around it, ignore members they do not know,
// refuse a member given twice, and take the array form of a record as well;
// their errors are never shown, so they carry a short reason only.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vuro/base/json_value.hpp"

namespace pellix {

template <class T>
using ReadResult = std::expected<T, std::string>;

struct NavigationState {
    std::string url;
    std::string title;
    bool can_go_back = false;
    bool can_go_forward = false;
    bool loading = false;
    friend bool operator==(const NavigationState&, const NavigationState&) = default;
};

struct FindCounts {
    std::uint32_t current = 0;  // 1-based; 0 when nothing is selected
    std::uint32_t total = 0;
    friend bool operator==(const FindCounts&, const FindCounts&) = default;
};

// A download's state: running, done, or failed with a message ("canceled"
// for a cancelled one).
struct DownloadRunning {
    friend bool operator==(const DownloadRunning&, const DownloadRunning&) = default;
};
struct DownloadDone {
    friend bool operator==(const DownloadDone&, const DownloadDone&) = default;
};
struct DownloadFailed {
    std::string message;
    friend bool operator==(const DownloadFailed&, const DownloadFailed&) = default;
};
using DownloadState = std::variant<DownloadRunning, DownloadDone, DownloadFailed>;

struct Download {
    std::int64_t id = 0;
    std::string name;
    std::string url;
    std::string location;
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total;
    DownloadState state = DownloadRunning{};
    // From a private tab: listed for this run only, never stored, so its
    // name and address stay off the disk. Not part of the stored form.
    bool is_private = false;
    friend bool operator==(const Download&, const Download&) = default;
};

// The page-visible names of the find script.
inline constexpr std::string_view kFindGlobal = "__pellixFind";
inline constexpr std::string_view kFindMarkClass = "__pellix_find";
// Added beside the mark class on the current match.
inline constexpr std::string_view kFindCurrentClass = "current";

ReadResult<NavigationState> library_navigation_state_from_json(std::string_view text);
ReadResult<std::string> library_json_string_from_str(std::string_view text);
ReadResult<vuro::JsonValue> library_json_value_from_str(std::string_view text);

// The find script: one expression that evaluates to the page's find object.
std::string_view library_find_script();
// The script, ".search(", the query as a JSON string, ")".
std::string library_find_search_call(std::string_view query);
// The script followed by ".next()", ".previous()" or ".clear()".
std::string library_find_call(std::string_view method);
// Never fails: what is not a non-negative integer counts as 0; the low 32
// bits of larger ones.
FindCounts library_find_counts(std::string_view answer);

ReadResult<std::vector<Download>> library_downloads_from_json(std::string_view text);
void library_downloads_to_json(const std::vector<Download>& downloads, std::string& out);

}  // namespace pellix
