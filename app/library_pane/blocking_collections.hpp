// List operations of the blocking settings: which filter lists still have to
// be fetched, their titles for the status text, and the content-rule lists
// a manifest names, read for web views that take declarative rules.
//
// A manifest is a file on disk and names its lists by path; only files
// inside the cache folder are read, so a damaged or planted manifest cannot
// make the browser read any other file.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pellix/adblock/blocker/content_export.hpp"
#include "pellix/adblock/lib/level.hpp"
#include "pellix/adblock/lib/source.hpp"

namespace pellix {

struct LoadedRuleList {
    std::string identifier;
    std::string version;
    std::shared_ptr<const std::string> text;
    friend bool operator==(const LoadedRuleList&, const LoadedRuleList&) = default;
};

// The ids not among `available`, in order.
std::vector<const SourceId*> render_missing_list_ids(const std::vector<SourceId>& ids,
                                                     const std::vector<SourceId>& available);
// The sources whose list file in `cache_folder` is not a regular file.
std::vector<Source> render_sources_without_list_file(std::vector<Source> sources,
                                                     const std::filesystem::path& cache_folder);
// The titles of the catalog or custom lists with these ids; unknown ids are left out.
std::vector<std::string> render_list_titles(const std::vector<SourceId>& ids, const BlockerSettings& settings);

// Whether `path` names a file inside `folder` (after resolving "..", "." and
// symbolic links); a relative path or one with NUL never does.
bool library_path_inside(const std::filesystem::path& path, const std::filesystem::path& folder);
// The list's file read whole; none when it lies outside `cache_folder`, cannot
// be read or is not UTF-8.
std::optional<LoadedRuleList> library_load_content_rule_list(const ContentRuleList& list, const std::string& version,
                                                             const std::filesystem::path& cache_folder);
// Every list of the manifest that loads, in manifest order.
std::vector<LoadedRuleList> render_read_content_rule_lists(const ContentRules& manifest,
                                                           const std::filesystem::path& cache_folder);

}  // namespace pellix
