/*
 * Finds, fetches and keeps one icon per site. page_loaded answers from the store or builds a
 * FetchJob, which fetch_candidate and fetched hand to each other, moving to the next address after
 * each failure, until an icon decodes or the list ends. Decoding and the file write happen on the
 * blocking pool; finish then runs through post_main and alone touches the store and the tab. Cache
 * changes come before the bump of the change counter, so views that wake up read the new state.
 */
#include "library/favicons.hpp"

#include <algorithm>
#include <charconv>

#include "fixtures/fixture_mode.hpp"
#include "library/favicon_image.hpp"
#include "pages/page_records.hpp"
#include "pellix/model/address_forms.hpp"
#include "pellix/model/fixtures.hpp"
#include "vuro/async/blocking_pool.hpp"
#include "vuro/base/ascii.hpp"
#include "vuro/base/file.hpp"
#include "vuro/base/text.hpp"
#include "vuro/http/collect.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/spec/app_dirs.hpp"
#include "vuro/url/url.hpp"

namespace pellix {

namespace http = vuro::http;
using vuro::JsonValue;

namespace {

// Judged by the lead byte alone: 0xc3 gives 2, 0xe2 gives 3. A stray continuation byte gives 1, so
// a scan still moves on.
std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xf0) return 4;
    if (lead >= 0xe0) return 3;
    if (lead >= 0xc0) return 2;
    return 1;
}

bool file_name_char(char c) { return vuro::is_ascii_alnum(c) || c == '-' || c == '.'; }

std::string member_text(const JsonValue& object, std::string_view name) {
    const JsonValue* value = object.find(name);
    return value != nullptr && value->is_string() ? value->as_string() : std::string();
}

// The code point at `at` and its length in bytes; a bad sequence reads as
// one byte that is not white space.
std::pair<char32_t, std::size_t> code_point_at(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = utf8_length(lead);
    // A sequence cut off by the end of the text is taken one byte at a time, so the loop below
    // stays inside.
    if (length == 1 || at + length > text.size()) return {lead, 1};
    // The shift keeps the lead's payload bits: for 0xc2 0xa0 the mask is 0x1f, leaving 2, and (2
    // << 6) | 0x20 is 0xa0, the no-break space.
    char32_t c = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
    return {c, length};
}

// `start` marks the current piece and jumps past each white space, so runs of spaces give no empty
// pieces. The views point into `text`, which must outlive them.
std::vector<std::string_view> split_white_space(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, length] = code_point_at(text, at);
        if (vuro::is_white_space(c)) {
            if (at > start) pieces.push_back(text.substr(start, at - start));
            start = at + length;
        }
        at += length;
    }
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

// The number before the first "x" of each piece; the largest one read.
std::optional<std::int64_t> declared_size(std::string_view sizes) {
    std::optional<std::int64_t> largest;
    for (std::string_view piece : split_white_space(sizes)) {
        piece = piece.substr(0, piece.find_first_of("xX"));
        // from_chars takes no plus sign, so it is removed first; without the check for a minus,
        // "+-5" would then read as -5.
        if (piece.starts_with('+')) {
            piece.remove_prefix(1);
            if (piece.starts_with('-')) continue;
        }
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
        // The whole piece must be a number: "32x32" gives 32, while "any" and "32px", cut to
        // "32p", are passed over.
        if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) continue;
        if (!largest || number > *largest) largest = number;
    }
    return largest;
}

// Creates the folder; failures are ignored, since the icon still shows from
// the cache for the rest of the session.
void write_icon_file(const std::filesystem::path& file, std::string_view png) {
    std::error_code ignored;
    // Passing an error code keeps a failed creation from throwing on the pool thread.
    std::filesystem::create_directories(file.parent_path(), ignored);
    (void)vuro::write_file_atomic(file, png);
}

// What one fetch carries from thread to thread; the store itself is only
// touched on the user-interface thread.
struct FetchJob {
    // Weak, so a slow fetch does not keep the store alive; finish drops the result once it is
    // gone.
    std::weak_ptr<FaviconStore> store;
    FaviconTab tab;
    FaviconFetcher fetcher;
    std::string site_key;
    std::vector<std::string> candidates;
    // Worked out before the fetch starts, so the pool thread need not ask the store. Empty for a
    // private tab or without a cache folder, and then no file is written.
    std::optional<std::filesystem::path> file;
};

void fetch_candidate(std::shared_ptr<FetchJob> job, std::size_t index);

// On the user-interface thread: cache, announce, and show it if the tab
// still shows the site.
void finish(const std::shared_ptr<FetchJob>& job, FaviconBytes png) {
    auto store = job->store.lock();
    if (!store) return;
    // Done before looking at the tab's address, so an icon that arrives late is still kept for its
    // site.
    if (!job->tab.is_private) store->remember(job->site_key, png);
    const auto now = addr_site_key(job->tab.current_url());
    if (now && *now == job->site_key) job->tab.icon.set(std::optional<FaviconBytes>(std::move(png)));
}

// Anything but a 200 with a body moves on to the next candidate, and so does a body that does not
// decode. The next request therefore starts on whichever thread found the failure.
void fetched(std::shared_ptr<FetchJob> job, std::size_t index, http::ResponseResult result) {
    if (!result || result->status != 200 || result->body.empty()) return fetch_candidate(std::move(job), index + 1);
    vuro::BlockingPool::global().spawn_blocking([job = std::move(job), index,
                                                 body = std::move(result->body)]() mutable {
        auto png = library_favicon_normalize(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
        if (!png) return fetch_candidate(std::move(job), index + 1);
        if (job->file) write_icon_file(*job->file, *png);
        auto bytes = std::make_shared<const std::string>(std::move(*png));
        // Copied out because the closure takes the job along, and the function must outlive its
        // own call.
        auto post = job->fetcher.post_main;
        post([job = std::move(job), bytes = std::move(bytes)]() mutable { finish(job, std::move(bytes)); });
    });
}

void fetch_candidate(std::shared_ptr<FetchJob> job, std::size_t index) {
    // With the candidates used up the job ends here quietly: finish is not called and the tab's
    // icon is not set.
    if (index >= job->candidates.size()) return;
    http::HttpRequest request;
    request.url = job->candidates[index];
    request.timeout = kFaviconTimeout;
    request.total_timeout = kFaviconFetchLimit;
    // Taken before the call, whose arguments include moving `job` into the callback.
    const auto client = job->fetcher.client;
    http::http_exchange_start_collecting(client, std::move(request), kFaviconByteLimit,
                                         [job = std::move(job), index](http::ResponseResult result) mutable {
                                             fetched(std::move(job), index, std::move(result));
                                         });
}

}  // namespace

// A multi-byte character gives a single "_": "bücher.example:8080" becomes "b_cher.example_8080".
std::string library_favicon_file_name(std::string_view site_key) {
    std::string name;
    for (std::size_t i = 0; i < site_key.size();) {
        const auto lead = static_cast<unsigned char>(site_key[i]);
        if (file_name_char(site_key[i])) {
            name.push_back(site_key[i]);
            ++i;
            continue;
        }
        name.push_back('_');
        i += std::min(utf8_length(lead), site_key.size() - i);
    }
    return name;
}

std::optional<FaviconCandidate> library_favicon_link_score(const JsonValue& link,
                                                           const std::optional<std::string>& fixture_base) {
    if (!link.is_object()) return std::nullopt;
    const JsonValue* href = link.find("href");
    if (href == nullptr || !href->is_string()) return std::nullopt;
    std::string url = fixture_base ? addr_fixture_url_to_public(*fixture_base, href->as_string()) : href->as_string();
    const std::string rel = member_text(link, "rel");
    const std::string type = member_text(link, "type");
    if (type.find("svg") != std::string::npos || url.ends_with(".svg")) return std::nullopt;
    // A page may name any address; only web addresses are fetched for it.
    const auto parsed = vuro::url::Url::parse(url);
    if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) return std::nullopt;
    const std::int64_t size =
        declared_size(member_text(link, "sizes")).value_or(rel.find("apple-touch") != std::string::npos ? 180 : 32);
    // Favours the smallest size that need not be enlarged to 64: 64 scores 936, 180 scores 820 and
    // 512 scores 488, all ahead of 32, which scores 32.
    return FaviconCandidate{size < 64 ? size : 1000 - size, std::move(url)};
}

std::vector<std::string> library_favicon_candidates(std::string_view page_url, std::string_view answer,
                                                    const std::optional<std::string>& fixture_base) {
    // An answer that does not parse counts as naming no icons, which leaves just the site's
    // "/favicon.ico".
    const JsonValue value = library_json_value_from_str(answer).value_or(JsonValue());
    std::vector<FaviconCandidate> scored;
    const JsonValue* icons = value.is_object() ? value.find("icons") : nullptr;
    if (icons != nullptr && icons->is_array()) {
        for (const JsonValue& link : icons->as_array()) {
            if (auto candidate = library_favicon_link_score(link, fixture_base))
                scored.push_back(std::move(*candidate));
        }
    }
    // Highest score first; the stable sort keeps equal scores in the page's order.
    std::ranges::stable_sort(scored, std::greater<>(), &FaviconCandidate::score);
    if (scored.size() > kFaviconLinkCandidates) scored.resize(kFaviconLinkCandidates);
    std::vector<std::string> urls;
    for (FaviconCandidate& candidate : scored) urls.push_back(std::move(candidate.url));
    const auto page = vuro::url::Url::parse(page_url);
    if (page && (page->scheme() == "http" || page->scheme() == "https")) {
        urls.push_back(page->origin().ascii_serialization() + "/favicon.ico");
    }
    // Drops an address equal to the one before it, such as a last link that already names
    // "/favicon.ico", without changing the order.
    urls.erase(std::unique(urls.begin(), urls.end()), urls.end());
    return urls;
}

FaviconStore::FaviconStore(std::optional<std::filesystem::path> cache_folder)
    : cache_folder_(std::move(cache_folder)), generation_(vuro::signal_new_root<std::uint64_t>(0)) {}

std::optional<std::filesystem::path> FaviconStore::path(std::string_view site_key) const {
    if (!cache_folder_) return std::nullopt;
    return *cache_folder_ / "favicons" / (library_favicon_file_name(site_key) + ".png");
}

// The counter is read before the lookup, so a view that finds no icon is subscribed too and
// redraws when one arrives.
std::optional<FaviconBytes> FaviconStore::for_url(std::string_view page_url) {
    (void)generation_.get();
    return read(page_url);
}

std::optional<FaviconBytes> FaviconStore::for_url_untracked(std::string_view page_url) { return read(page_url); }

// The first lookup of a site reads the disk on the calling thread; its result, even a miss,
// answers later calls until remember or clear_all changes the cache. An address without a site key
// is not cached.
std::optional<FaviconBytes> FaviconStore::read(std::string_view page_url) {
    const auto key = addr_site_key(page_url);
    if (!key) return std::nullopt;
    if (auto cached = cache_.find(*key); cached != cache_.end()) return cached->second;
    std::optional<FaviconBytes> bytes;
    if (const auto file = path(*key)) {
        if (auto content = vuro::read_file(*file)) bytes = std::make_shared<const std::string>(std::move(*content));
    }
    cache_.insert_or_assign(*key, bytes);
    return bytes;
}

void FaviconStore::write(std::string_view site_key, std::string_view png) const {
    if (const auto file = path(site_key)) write_icon_file(*file, png);
}

// The file is not written here: fetched has already done that on the pool.
void FaviconStore::remember(const std::string& site_key, FaviconBytes png) {
    cache_.insert_or_assign(site_key, std::move(png));
    generation_.bump();
}

void FaviconStore::clear_all() {
    cache_.clear();
    if (cache_folder_) {
        std::error_code ignored;
        std::filesystem::remove_all(*cache_folder_ / "favicons", ignored);
    }
    generation_.bump();
}

void FaviconStore::page_loaded(const FaviconTab& tab, std::string_view page_url, std::string_view answer,
                               const std::optional<std::string>& fixture_base, const FaviconFetcher& fetcher) {
    const auto key = addr_site_key(page_url);
    if (!key) {
        tab.icon.set(std::nullopt);
        return;
    }
    // A cached miss does not stop a fetch, so each load of a site without a stored icon tries
    // again.
    if (auto icon = for_url_untracked(page_url); icon && *icon) {
        tab.icon.set(std::move(icon));
        return;
    }
    // weak_from_this needs the store to be owned by a shared_ptr; otherwise the pointer is empty
    // and finish discards every result.
    auto job = std::make_shared<FetchJob>(FetchJob{weak_from_this(), tab, fetcher, *key,
                                                   library_favicon_candidates(page_url, answer, fixture_base),
                                                   tab.is_private ? std::nullopt : path(*key)});
    fetch_candidate(std::move(job), 0);
}

FaviconStore& library_favicons() {
    // Held by shared_ptr for the sake of weak_from_this. Each thread has its own cache over the
    // same folder.
    thread_local const std::shared_ptr<FaviconStore> store = std::make_shared<FaviconStore>(vuro::spec_cache_dir());
    return *store;
}

std::optional<std::filesystem::path> library_favicon_path(std::string_view site_key) {
    return library_favicons().path(site_key);
}

void library_favicon_write(std::string_view site_key, std::string_view png) { library_favicons().write(site_key, png); }

std::optional<FaviconBytes> library_favicon_for_url(std::string_view page_url) {
    return library_favicons().for_url(page_url);
}

void library_favicon_clear_all() { library_favicons().clear_all(); }

// Call this on the thread post_main posts to: the store is picked per thread here, and finish
// later changes that same store.
void library_favicon_page_loaded(const FaviconTab& tab, std::string_view page_url, std::string_view answer) {
    FaviconFetcher fetcher{http::http_global_client(), [](vuro::OnceFn<void()> f) { vuro::post_main(std::move(f)); }};
    library_favicons().page_loaded(tab, page_url, answer, library_fixture_base(), fetcher);
}

}  // namespace pellix
