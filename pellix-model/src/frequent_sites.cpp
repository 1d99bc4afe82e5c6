/*
 * Picks the sites to show as frequent from stored page rows, one row for each site. Rows are
 * grouped by addr_site_key, their scores are added up, sites with a bookmark are dropped, and the
 * rest are sorted by total score.
 */
#include "pellix/model/frequent_sites.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "pellix/model/address_forms.hpp"
#include "vuro/url/url.hpp"

namespace pellix {

namespace {

struct SiteEntry {
    std::string site;
    std::size_t best_row;
    double best_score;
    std::optional<std::size_t> root_row;
    double total_score;
    bool bookmarked;
};

// Path exactly "/" and no query; a fragment does not matter.
bool is_root_page(std::string_view url) {
    const auto parsed = vuro::url::Url::parse(url);
    return parsed && parsed->pathname() == "/" && !parsed->query();
}

}  // namespace

std::vector<LibraryMatch> addr_frequent_sites(std::span<const LibraryMatch> rows, std::int64_t now_ms,
                                              std::size_t max_sites) {
    std::vector<SiteEntry> entries;
    std::unordered_map<std::string, std::size_t> index_of;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LibraryMatch& row = rows[i];
        // addr_library_row_score counts zero visits as one, so unvisited rows must be left out
        // here or they would add to a site's total.
        if (row.visits == 0) continue;
        auto site = addr_site_key(row.url);
        if (!site) continue;
        const double score = addr_library_row_score(row, now_ms);
        const bool root = is_root_page(row.url);
        // The key is copied into the map, which leaves the site string free to be moved into the
        // entry.
        auto [it, added] = index_of.try_emplace(*site, entries.size());
        if (added) {
            entries.push_back(
                {std::move(*site), i, score, root ? std::optional(i) : std::nullopt, score, row.bookmarked});
            continue;
        }
        SiteEntry& entry = entries[it->second];
        entry.total_score += score;
        entry.bookmarked = entry.bookmarked || row.bookmarked;
        if (score > entry.best_score) {
            entry.best_row = i;
            entry.best_score = score;
        }
        // With several root rows for a site, the last one wins, whatever its score.
        if (root) entry.root_row = i;
    }
    // Runs only after all rows are read, since a bookmark may turn up in any of them, and before
    // the cut to max_sites, so dropped sites take no places. The positions in index_of no longer
    // hold afterwards.
    std::erase_if(entries, [](const SiteEntry& entry) { return entry.bookmarked; });
    std::stable_sort(entries.begin(), entries.end(), [](const SiteEntry& a, const SiteEntry& b) {
        if (a.total_score != b.total_score) return a.total_score > b.total_score;
        return a.site < b.site;
    });
    std::vector<LibraryMatch> result;
    for (std::size_t i = 0; i < entries.size() && i < max_sites; ++i) {
        // The site's root page stands for it if stored, otherwise its best scoring page.
        result.push_back(rows[entries[i].root_row.value_or(entries[i].best_row)]);
    }
    return result;
}

}  // namespace pellix
