/*
 * Works out which filter lists still need fetching and loads the rule files a manifest names. The
 * id and source helpers are plain linear passes that keep the input order. A rule file goes
 * through a path check, a whole read and a UTF-8 check; one that fails is left out while the rest
 * still load.
 */
#include "library_pane/blocking_collections.hpp"

#include <algorithm>
#include <system_error>

#include "pellix/adblock/lib/catalog.hpp"
#include "pellix/adblock/lib/list_text.hpp"
#include "vuro/base/file.hpp"
#include "vuro/base/text.hpp"

namespace pellix {

namespace fs = std::filesystem;

// The returned pointers point into ids, so that vector must outlive the result and stay unchanged.
std::vector<const SourceId*> render_missing_list_ids(const std::vector<SourceId>& ids,
                                                     const std::vector<SourceId>& available) {
    std::vector<const SourceId*> missing;
    for (const SourceId& id : ids)
        if (std::ranges::find(available, id) == available.end()) missing.push_back(&id);
    return missing;
}

std::vector<Source> render_sources_without_list_file(std::vector<Source> sources, const fs::path& cache_folder) {
    std::erase_if(sources, [&](const Source& source) {
        std::error_code error;
        // A missing file or a failed lookup gives false here instead of throwing, so the source
        // stays in the result as one to fetch.
        return fs::is_regular_file(adblock_list_path(cache_folder, source.id), error);
    });
    return sources;
}

std::vector<std::string> render_list_titles(const std::vector<SourceId>& ids, const BlockerSettings& settings) {
    std::vector<std::string> titles;
    for (const SourceId& id : ids)
        if (auto source = adblock_find_source(settings, id)) titles.push_back(std::move(source->title));
    return titles;
}

bool library_path_inside(const fs::path& path, const fs::path& folder) {
    if (!path.is_absolute() || path.native().find('\0') != std::string::npos) return false;
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (error) return false;
    const fs::path root = fs::weakly_canonical(folder, error);
    if (error) return false;
    const fs::path inner = resolved.lexically_relative(root);
    // With the folder /c, the path /c/a/b gives a/b and is inside, /d/x gives ../d/x and is not,
    // and /c itself gives a single dot and is not. Whole components are compared, so a file named
    // ..a still counts as inside.
    return !inner.empty() && *inner.begin() != ".." && inner != ".";
}

std::optional<LoadedRuleList> library_load_content_rule_list(const ContentRuleList& list, const std::string& version,
                                                             const fs::path& cache_folder) {
    if (!library_path_inside(list.path, cache_folder)) return std::nullopt;
    auto text = vuro::read_file(list.path);
    if (!text || !vuro::utf8_is_valid(*text)) return std::nullopt;
    return LoadedRuleList{list.identifier, version, std::make_shared<const std::string>(std::move(*text))};
}

std::vector<LoadedRuleList> render_read_content_rule_lists(const ContentRules& manifest, const fs::path& cache_folder) {
    std::vector<LoadedRuleList> loaded;
    for (const ContentRuleList& list : manifest.lists)
        if (auto one = library_load_content_rule_list(list, manifest.version, cache_folder))
            loaded.push_back(std::move(*one));
    return loaded;
}

}  // namespace pellix
