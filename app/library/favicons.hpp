// The favicon store: one 64 by 64 PNG per site in the "favicons" folder of
// the cache folder, a per-thread cache of what was read (a miss is cached
// too), and a change counter that every read subscribes to, so views redraw
// when an icon is stored or the store is cleared.
//
// After a page load without a stored icon, the icons the page declares are
// tried best first, then the site's "/favicon.ico": each is fetched with a
// small size cap and an 8 s time-out, decoded and normalised on the blocking
// pool (never on the user-interface thread), and the first usable one is
// stored. The tab gets the icon only while it still shows that site: a
// result that arrives after the tab has navigated elsewhere is stored for its
// site but not shown.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/json_value.hpp"
#include "vuro/http/client.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

// Favicons are small; anything bigger is not an icon worth decoding.
inline constexpr std::uint64_t kFaviconByteLimit = 1024 * 1024;
// A candidate that has not answered by then is passed over.
inline constexpr std::chrono::seconds kFaviconTimeout{8};
// ... and one that has not answered whole by then: the time-out above runs
// from one byte to the next, which a server can keep up for good.
inline constexpr std::chrono::seconds kFaviconFetchLimit{30};
// The page's best links tried before the site's own icon. Candidates are
// fetched one after another, and go on after their tab has gone, so a page
// naming thousands of silent addresses would keep the browser asking for
// hours after every load of it.
inline constexpr std::size_t kFaviconLinkCandidates = 8;

using FaviconBytes = std::shared_ptr<const std::string>;

// Every character but ASCII letters, digits, "-" and "." becomes one "_".
std::string library_favicon_file_name(std::string_view site_key);

struct FaviconCandidate {
    std::int64_t score = 0;
    std::string url;
    friend bool operator==(const FaviconCandidate&, const FaviconCandidate&) = default;
};

// One entry of the page script's "icons": scalable icons give none. With a
// fixture base, the address is turned back into its public form.
std::optional<FaviconCandidate> library_favicon_link_score(const vuro::JsonValue& link,
                                                           const std::optional<std::string>& fixture_base);
// The addresses to try, best first, ending with the site's "/favicon.ico"
// for an http or https page.
std::vector<std::string> library_favicon_candidates(std::string_view page_url, std::string_view answer,
                                                    const std::optional<std::string>& fixture_base);

// What a fetch needs of the tab it was started for.
struct FaviconTab {
    vuro::Signal<std::optional<FaviconBytes>> icon;
    // The address the tab shows now.
    vuro::SharedFn<std::string()> current_url;
    // A private tab's icon is its own: neither written to the cache folder,
    // which would keep the site on disk, nor shared with other tabs.
    bool is_private = false;
};

// How a fetch reaches the network and comes back to the user-interface thread.
struct FaviconFetcher {
    vuro::http::HttpClientRef client;
    vuro::SharedFn<void(vuro::OnceFn<void()>)> post_main;
};

// One thread's store (the user-interface thread's in the browser).
class FaviconStore : public std::enable_shared_from_this<FaviconStore> {
public:
    explicit FaviconStore(std::optional<std::filesystem::path> cache_folder);

    std::optional<std::filesystem::path> path(std::string_view site_key) const;
    // Subscribes the calling scope to the change counter.
    std::optional<FaviconBytes> for_url(std::string_view page_url);
    std::optional<FaviconBytes> for_url_untracked(std::string_view page_url);
    // Writes the file (errors ignored); the cache is not touched.
    void write(std::string_view site_key, std::string_view png) const;
    // The icon just fetched: cached and announced.
    void remember(const std::string& site_key, FaviconBytes png);
    void clear_all();
    const vuro::Signal<std::uint64_t>& generation() const { return generation_; }

    // Sets the tab's icon from the store, or starts fetching the candidates.
    void page_loaded(const FaviconTab& tab, std::string_view page_url, std::string_view answer,
                     const std::optional<std::string>& fixture_base, const FaviconFetcher& fetcher);

private:
    std::optional<FaviconBytes> read(std::string_view page_url);

    std::optional<std::filesystem::path> cache_folder_;
    std::unordered_map<std::string, std::optional<FaviconBytes>> cache_;
    vuro::Signal<std::uint64_t> generation_;
};

// The calling thread's store over the application's cache folder.
FaviconStore& library_favicons();
std::optional<std::filesystem::path> library_favicon_path(std::string_view site_key);
std::optional<FaviconBytes> library_favicon_for_url(std::string_view page_url);
void library_favicon_write(std::string_view site_key, std::string_view png);
void library_favicon_clear_all();
// With the process's client, main poster and fixture mode.
void library_favicon_page_loaded(const FaviconTab& tab, std::string_view page_url, std::string_view answer);

}  // namespace pellix
