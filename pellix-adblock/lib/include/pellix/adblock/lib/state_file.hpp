// What the blocker remembers of every list it fetched or tried to fetch, and
// the "state.json" document that keeps it across runs. Reading is lenient
// about content only: a file that was read but cannot be used yields no
// states and is first moved aside so that the next save does not destroy it;
// a file that could not be read is an error and stays where it is. Writing is
// always version 1, pretty-printed, replaced atomically.
//
// Times are whole seconds since the Unix epoch (UTC).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "pellix/adblock/lib/source.hpp"

namespace pellix {

struct RuleCounts {
    std::uint32_t network = 0;
    std::uint32_t cosmetic = 0;
    std::uint32_t unsupported = 0;  // rule lines using syntax the blocker does not apply

    friend bool operator==(const RuleCounts&, const RuleCounts&) = default;
};

// The outcome of one refresh of one list.
struct UpdateOutcome {
    enum class Kind : std::uint8_t { Updated, NotModified, NotDue, Failed };

    Kind kind = Kind::Updated;
    std::string error;  // Failed only

    static UpdateOutcome updated() { return {Kind::Updated, {}}; }
    static UpdateOutcome not_modified() { return {Kind::NotModified, {}}; }
    static UpdateOutcome not_due() { return {Kind::NotDue, {}}; }
    static UpdateOutcome failed(std::string error) { return {Kind::Failed, std::move(error)}; }

    friend bool operator==(const UpdateOutcome&, const UpdateOutcome&) = default;
};

// Updated, NotModified, NotDue, or Failed { error: "..." }.
std::string adblock_update_outcome_debug(const UpdateOutcome& outcome);

struct ListState {
    std::optional<std::string> url;  // the address that delivered the stored text
    std::optional<std::string> etag;
    std::optional<std::string> last_modified;  // as received
    std::optional<std::uint64_t> fetched_at;   // last download or confirmation
    std::optional<std::uint64_t> changed_at;   // last time the text was replaced
    std::optional<std::uint64_t> next_fetch;   // due from then on
    std::optional<std::uint64_t> refresh_secs;
    std::uint32_t failures = 0;               // consecutive; 0 after any success
    std::uint64_t bytes = 0;                  // size of the stored text
    std::optional<std::string> content_hash;  // 16 small hexadecimal digits
    RuleCounts rules;
    std::optional<UpdateOutcome> last_result;

    friend bool operator==(const ListState&, const ListState&) = default;
};

// List id -> state, in ascending byte order of the ids.
using ListStates = std::map<SourceId, ListState, std::less<>>;

inline constexpr std::string_view kStateFileName = "state.json";

// The states in "state.json" of `dir`; empty when the file is missing, is
// malformed or mistyped, or is not version 1. Such a file (other than a
// missing one) is renamed to "state.json.unreadable-" and 16 random
// hexadecimal digits beside it. An error reading the file is answered, and
// the file left alone.
std::expected<ListStates, std::error_code> adblock_state_load(const std::filesystem::path& dir);

// Writes the states as "state.json" of `dir` (created when missing).
std::expected<void, std::error_code> adblock_state_save(const std::filesystem::path& dir, const ListStates& lists);

// The document's bytes: version 1, two-space indentation, no final newline.
std::string adblock_state_serialize(const ListStates& lists);
// The states of a document, or none when the reading rules refuse it or its
// version is not 1.
std::optional<ListStates> adblock_state_parse(std::string_view bytes);

// Stores `bytes` at `path` so that readers see the old file or the whole new
// one, creating missing folders first (private to the user: mode 0700). Each write goes through its own
// uniquely named temporary, so overlapping writes to one path leave one of
// the complete versions.
std::expected<void, std::error_code> adblock_write_file_atomic(const std::filesystem::path& path,
                                                               std::string_view bytes);

}  // namespace pellix
