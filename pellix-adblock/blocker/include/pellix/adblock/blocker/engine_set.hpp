// The compiled filter engines of one blocking level, one engine per list, and
// the engine file that caches them across runs: "engine-<level key>-<16 hex
// digits of the list-set key>.bin" in the blocking folder. A level's lists
// are parsed only when no engine file matches their current key.
//
// Invariant: an EngineSet never changes once built; any number of threads may
// query it at once. At most one compile runs in the process at a time.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pellix/adblock/engine/engine.hpp>

#include "pellix/adblock/lib/level.hpp"
#include "pellix/adblock/lib/records.hpp"
#include "pellix/adblock/lib/source.hpp"

namespace pellix {

struct ListEngine {
    SourceId id;
    adblock::Engine engine;  // the list's rules plus every list's hiding exceptions
    ListPurpose purpose = ListPurpose::ads;
};

struct EngineSet {
    std::vector<ListEngine> lists;  // in the level's list order
    std::vector<SourceId> missing;  // the level's lists that were not available
    std::uint64_t key = 0;          // the list-set key the set was built for
    bool document_blocking = false;
    bool same_site_blocking = false;
};

using EngineSetRef = std::shared_ptr<const EngineSet>;

// A stored list as read for a compile: its kept lines, trimmed, each ended by
// a line feed. Style and script injection lines are left out.
struct LoadedList : StoredList {
    std::string text;
};

// FNV-1a over the level key and each list's id, purpose, format and content
// hash, so any change to what the engines were built from changes the key.
std::uint64_t adblock_engine_key(const Level& level, std::span<const StoredList> lists);

// "engine-<level key>-<key as 16 hex digits>.bin"
std::string adblock_engine_file_name(const Level& level, std::uint64_t key);

// The loaded lists, and the ids of the lists whose files cannot be read.
std::pair<std::vector<LoadedList>, std::vector<SourceId>> adblock_classify_cosmetic(std::span<const StoredList> lists);

// Lines starting "@@" whose options after the last "$" include "ghide",
// "ehide", "elemhide" or "generichide".
bool adblock_is_hide_exception(std::string_view line);
std::string adblock_collect_hide_exceptions(std::span<const LoadedList> lists);

// Loads the level's engine file when it matches the lists, else parses the
// lists and writes a new engine file (dropping older ones of the level).
// Fails only when a list file cannot be read and no engine file matches.
std::expected<EngineSet, BlockerError> adblock_compile_engine(const std::filesystem::path& folder, const Level& level,
                                                              std::span<const StoredList> lists,
                                                              std::vector<SourceId> missing);

// Removes the folder's entries named with `prefix`, except `keep`. Never fails.
void adblock_remove_older(const std::filesystem::path& folder, std::string_view prefix,
                          const std::filesystem::path& keep);

// The level's flags: Aggressive both, Custom its own, the others neither.
bool adblock_level_document_blocking(const Level& level);
bool adblock_level_same_site_blocking(const Level& level);

// What a page hides, merged over the lists of a set.
struct CosmeticResources {
    std::vector<std::string> hide;        // exceptions removed; byte order
    std::vector<std::string> exceptions;  // byte order
    bool generichide = false;
};

// Whether the request is to be blocked: an important rule in any list blocks;
// otherwise an exception in any list lets a block from another list through.
bool adblock_engine_check(const EngineSet& set, const BlockRequest& request);
CosmeticResources adblock_engine_cosmetics(const EngineSet& set, std::string_view page_url);
// The generic selectors keyed by the classes and ids, each once, in the order
// the lists gave them.
std::vector<std::string> adblock_hidden_selectors(const EngineSet& set, std::span<const std::string> classes,
                                                  std::span<const std::string> ids,
                                                  std::span<const std::string> exceptions);

}  // namespace pellix
