/*
 * Turns typed address text into an ordered suggestion list and into an inline completion that
 * extends the text, both drawn from rows of stored pages. Both rank rows with
 * addr_library_row_score, which weighs recency, visits and bookmarks. The list takes a completion
 * worked out beforehand, puts it or a typed address first, then searches, then matching rows, and
 * carries the comparison keys of listed pages along so that no row repeats them. The inline
 * completion branches on a slash after the scheme: with one it matches whole page addresses,
 * without one it matches sites by their summed scores.
 */
#include "pellix/model/completion.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "pellix/model/address_classify.hpp"
#include "pellix/model/history.hpp"
#include "plain_address.hpp"
#include "text_scan.hpp"
#include "vuro/base/ascii.hpp"
#include "vuro/base/text.hpp"
#include "vuro/url/url.hpp"

namespace pellix {

namespace {

using detail::comparison_key;

// Multiplies the score of a row whose address begins with the typed words. At 1.5 it outweighs the
// 1.4 of a bookmark, so of two otherwise equal rows the prefix match comes first.
constexpr double kPrefixBonus = 1.5;

struct Ranked {
    double score;
    std::size_t index;  // into the rows
};

// The ordering of scored rows: best score first, then address bytes, then
// input order (so the ordering is stable).
struct RanksBefore {
    // A view, so the rows must outlive the comparator, and the compared indexes must refer to
    // these same rows.
    std::span<const LibraryMatch> rows;

    bool operator()(const Ranked& a, const Ranked& b) const {
        if (a.score != b.score) return a.score > b.score;
        const int order = rows[a.index].url.compare(rows[b.index].url);
        if (order != 0) return order < 0;
        return a.index < b.index;
    }
};

// The subtraction can overflow only when the operands differ in sign, so the sign of then_ms tells
// the direction: negative means an age too large to hold, positive one too small.
std::int64_t saturating_age(std::int64_t now_ms, std::int64_t then_ms) {
    std::int64_t age;
    if (!__builtin_sub_overflow(now_ms, then_ms, &age)) return age;
    return then_ms < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// A last_visit of 0 skips the age test and gets 20, between the two oldest steps. A visit dated
// after now has a negative age and falls into the first step. The limits are exclusive: at exactly
// 4 days the weight is already 70.
double recency_weight(std::int64_t last_visit, std::int64_t now_ms) {
    if (last_visit == 0) return 20;
    const std::int64_t age = saturating_age(now_ms, last_visit);
    if (age < 345'600'000) return 100;   // 4 days
    if (age < 1'209'600'000) return 70;  // 14 days
    if (age < 2'678'400'000) return 50;  // 31 days
    if (age < 7'776'000'000) return 30;  // 90 days
    return 10;
}

// A comparison key, with the origin of its URL when it is a web address, so
// that rows of other plain origins are told apart without reading their paths.
class KeyMatcher {
public:
    // A key that does not parse, or has another scheme, leaves the origin fields unset; matches
    // then refuses every row that plain_web_host recognises.
    explicit KeyMatcher(std::string key) : key_(std::move(key)) {
        const auto url = vuro::url::Url::parse(key_);
        if (!url || (url->scheme() != "http" && url->scheme() != "https")) return;
        scheme_ = url->scheme();
        host_ = url->hostname();
        port_ = url->port_number();
    }

    const std::string& key() const { return key_; }

    // Goes from cheap tests to costly ones: comparison_key runs only when plain_page_key gives no
    // answer. Both must yield the same string for the same page, or the result would depend on the
    // route taken.
    bool matches(std::string_view url) const {
        if (const auto web = detail::plain_web_host(url)) {
            if (web->scheme != scheme_ || web->host != host_ || web->port != port_) return false;
        }
        if (const auto plain = detail::plain_page_key(url)) return *plain == key_;
        return comparison_key(url) == key_;
    }

private:
    std::string key_;
    std::string scheme_;  // empty when the key is no web address
    std::string host_;
    std::optional<std::uint16_t> port_;
};

bool has_key(const std::vector<std::string>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string joined(const std::vector<std::string>& terms) {
    std::string out;
    for (const std::string& term : terms) {
        if (!out.empty()) out.push_back(' ');
        out.append(term);
    }
    return out;
}

// A suggestion equal to the query apart from ASCII case would repeat the search entry already
// listed, so it is dropped without using up a place. With max_suggested 2 and the query "cats",
// the suggestions "Cats", "cat food" and "cat toys" yield the last two.
void append_engine_suggestions(std::vector<AddressSuggestion>& list, std::span<const std::string> engine_suggestions,
                               std::string_view query, std::size_t max_suggested) {
    std::size_t listed = 0;
    for (const std::string& text : engine_suggestions) {
        if (listed == max_suggested) return;
        if (vuro::ascii_iequals(text, query)) continue;
        list.push_back({AddressSuggestion::Search{text, true}});
        ++listed;
    }
}

PageSuggestionKind library_kind(const LibraryMatch& row, std::string_view key, std::vector<std::string>& tab_keys,
                                std::span<const std::string> open_tab_urls) {
    // The keys are computed once, at the first row about to be listed, and kept in the caller's
    // vector for later rows. If no row gets that far, no tab address is processed.
    if (tab_keys.empty() && !open_tab_urls.empty()) {
        for (const std::string& url : open_tab_urls) tab_keys.push_back(comparison_key(url));
    }
    // An open tab takes precedence, so a bookmarked page that is also open is reported as OpenTab.
    if (has_key(tab_keys, key)) return PageSuggestionKind::OpenTab;
    return row.bookmarked ? PageSuggestionKind::Bookmark : PageSuggestionKind::History;
}

// Matching rows, walked best first until `max_library` are listed; rows
// already seen are passed over without counting.
void append_library_rows(std::vector<AddressSuggestion>& list, std::vector<std::string>& seen,
                         std::span<const LibraryMatch> rows, const std::vector<std::string>& terms,
                         std::span<const std::string> open_tab_urls, std::int64_t now_ms, std::size_t max_library) {
    if (max_library == 0) return;
    // The terms are joined by single spaces, so with several terms the bonus needs an address that
    // begins with all of them, spaces included.
    const std::string prefix = joined(terms);
    std::vector<Ranked> ranked;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!addr_library_row_matches(terms, rows[i])) continue;
        double score = addr_library_row_score(rows[i], now_ms);
        if (detail::lowercase_starts_with(detail::strip_scheme_and_www(rows[i].url), prefix)) score *= kPrefixBonus;
        ranked.push_back({score, i});
    }
    // A heap yields the best rows first without sorting every match.
    const auto ranks_after = [order = RanksBefore{rows}](const Ranked& a, const Ranked& b) { return order(b, a); };
    // The standard heap functions keep the greatest element in front. The reversed comparator
    // makes that the row which ranks before all others.
    std::make_heap(ranked.begin(), ranked.end(), ranks_after);
    std::vector<std::string> tab_keys;
    std::size_t listed = 0;
    while (listed < max_library && !ranked.empty()) {
        std::pop_heap(ranked.begin(), ranked.end(), ranks_after);
        // pop_heap has moved the best entry to the back. The reference points into rows, not into
        // the heap, so it stays valid after pop_back.
        const LibraryMatch& row = rows[ranked.back().index];
        ranked.pop_back();
        std::string key = comparison_key(row.url);
        if (has_key(seen, key)) continue;
        // Reads key, so it has to run before key is moved into seen.
        const PageSuggestionKind kind = library_kind(row, key, tab_keys, open_tab_urls);
        seen.push_back(std::move(key));
        list.push_back({AddressSuggestion::Page{row.url, row.title, kind}});
        ++listed;
    }
}

// The remainder after the typed rest in the first address form it prefixes.
std::optional<std::string_view> path_form_match(std::string_view rest, std::string_view url) {
    const std::string_view stripped = detail::strip_scheme_and_www(url);
    if (auto r = detail::strip_prefix_ignore_case(rest, stripped)) return r;
    const std::size_t sep = url.find("://");
    const std::string_view after = sep == std::string_view::npos ? url : url.substr(sep + 3);
    // Equal forms mean only the scheme was removed, so a second try would fail in the same way.
    if (after == stripped) return std::nullopt;
    return detail::strip_prefix_ignore_case(rest, after);
}

// Finds the best fitting row in one pass, without sorting. The remainder is held as a view into
// that row's address until the result is built.
std::optional<InlineCompletion> complete_path(std::string_view text, std::string_view scheme, std::string_view rest,
                                              std::span<const LibraryMatch> rows, std::int64_t now_ms) {
    const RanksBefore ranks_before{rows};
    std::optional<Ranked> best;
    std::string_view best_remainder;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!scheme.empty() && !rows[i].url.starts_with(scheme)) continue;
        const auto remainder = path_form_match(rest, rows[i].url);
        if (!remainder) continue;
        const Ranked candidate{addr_library_row_score(rows[i], now_ms), i};
        // The ordering is strict and ends with the index, so equal scores and addresses keep the
        // earlier row.
        if (best && !ranks_before(candidate, *best)) continue;
        best = candidate;
        best_remainder = *remainder;
    }
    // An empty remainder means the best row is already typed in full. No lower ranked, longer
    // address is offered in its place.
    if (!best || best_remainder.empty()) return std::nullopt;
    std::string completed(text);
    completed.append(best_remainder);
    return InlineCompletion{std::move(completed), rows[best->index].url, vuro::count_scalars(text)};
}

// One host and port, with the scores of all its fitting rows added up. The host is an owned copy
// because the buffer it may be read from is reused for the next row.
struct Site {
    std::string host;  // ASCII lowercase
    std::string_view scheme;
    std::optional<std::uint16_t> port;
    double score;
    std::size_t order;  // first appearance
};

std::string with_port(std::string_view host, std::optional<std::uint16_t> port) {
    std::string out(host);
    if (port) out.append(":").append(std::to_string(*port));
    return out;
}

// The remainder after the typed rest in the first form of the site it
// prefixes: the host without one "www.", then the host itself.
std::optional<std::string> site_form_match(std::string_view rest, std::string_view host,
                                           std::optional<std::uint16_t> port) {
    const auto match = [&](std::string_view form) -> std::optional<std::string> {
        // This string is local, so the remainder is returned as a copy and not as a view. With
        // port 8080 the form is "example.com:8080", and the rest "example.com:80" leaves "80".
        const std::string ported = port ? with_port(form, port) : std::string();
        const auto remainder = detail::strip_prefix_ignore_case(rest, port ? std::string_view(ported) : form);
        if (!remainder) return std::nullopt;
        return std::string(*remainder);
    };
    const std::string_view bare = host.starts_with("www.") ? host.substr(4) : host;
    if (auto r = match(bare)) return r;
    if (bare == host) return std::nullopt;
    return match(host);
}

// The returned host may be a view into storage, so storage must outlive the result, and another
// call with the same storage can invalidate it. The full parse is the fallback for addresses that
// plain_web_host does not take.
std::optional<detail::WebHost> web_host_of(std::string_view url, std::string& storage) {
    if (auto plain = detail::plain_web_host(url)) return plain;
    const auto parsed = vuro::url::Url::parse(url);
    if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) return std::nullopt;
    const auto host = detail::url_host(*parsed);
    if (!host) return std::nullopt;
    storage = vuro::ascii_lower(*host);
    return detail::WebHost{parsed->scheme() == "https" ? "https" : "http", storage, parsed->port_number()};
}

// Sites whose forms the rest cannot prefix are never chosen, so their rows
// are not gathered.
std::vector<Site> gather_sites(std::string_view rest, std::span<const LibraryMatch> rows, std::int64_t now_ms) {
    std::vector<Site> sites;
    std::unordered_map<std::string, std::size_t> index_of;
    std::string storage;
    for (const LibraryMatch& row : rows) {
        const auto web = web_host_of(row.url, storage);
        if (!web || !site_form_match(rest, web->host, web->port)) continue;
        const double score = addr_library_row_score(row, now_ms);
        // The key leaves out the scheme, so http and https rows of one host and port pool their
        // scores. The stored value is the position the new site is about to get in sites.
        auto [it, added] = index_of.try_emplace(with_port(web->host, web->port), sites.size());
        if (added) {
            sites.push_back({std::string(web->host), web->scheme, web->port, score, sites.size()});
            continue;
        }
        Site& site = sites[it->second];
        site.score += score;
        // One https row is enough to make the whole site https; later http rows do not turn it
        // back.
        if (web->scheme == "https") site.scheme = "https";
    }
    return sites;
}

std::optional<InlineCompletion> complete_host(std::string_view text, std::string_view scheme, std::string_view rest,
                                              std::span<const LibraryMatch> rows, std::int64_t now_ms) {
    std::vector<Site> sites = gather_sites(rest, rows, now_ms);
    // Two sites can share score and host when their ports differ. The order of first appearance
    // settles that case, which std::sort alone would leave open.
    std::sort(sites.begin(), sites.end(), [](const Site& a, const Site& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.host != b.host) return a.host < b.host;
        return a.order < b.order;
    });
    for (const Site& site : sites) {
        if (!scheme.empty() && scheme.substr(0, scheme.size() - 3) != site.scheme) continue;
        const auto remainder = site_form_match(rest, site.host, site.port);
        if (!remainder) continue;
        // The best fitting site is already typed in full, so nothing is offered rather than a
        // lower ranked, longer host.
        if (remainder->empty()) return std::nullopt;
        // The address is built from the site and not taken from a row, so it leads to the root
        // page even if only deeper pages are stored.
        std::string url(site.scheme);
        url.append("://").append(with_port(site.host, site.port)).append("/");
        return InlineCompletion{std::string(text) + *remainder, std::move(url), vuro::count_scalars(text)};
    }
    return std::nullopt;
}

}  // namespace

// Zero visits count as one, so that a row without visits still scores above zero. Example: 3
// visits, typed 1, bookmarked, last visited 10 days ago gives 70 * (3 + 2) * 1.4 = 490.
double addr_library_row_score(const LibraryMatch& row, std::int64_t now_ms) {
    const std::uint64_t visits = row.visits == 0 ? 1 : row.visits;
    const double count = static_cast<double>(visits + 2 * static_cast<std::uint64_t>(row.typed));
    const double factor = row.bookmarked ? 1.4 : 1.0;
    return recency_weight(row.last_visit, now_ms) * count * factor;
}

// Every term must occur, but one may be found in the title and another in the address. An empty
// list of terms matches any row, so callers have to rule it out. The terms are expected in lower
// case, as addr_complete_from_library passes them.
bool addr_library_row_matches(std::span<const std::string> terms, const LibraryMatch& row) {
    const std::string_view address = detail::strip_scheme_and_www(row.url);
    for (const std::string& term : terms) {
        if (!detail::lowercase_contains(row.title, term) && !detail::lowercase_contains(address, term)) return false;
    }
    return true;
}

std::optional<std::string> addr_strip_prefix_ignore_case(std::string_view prefix, std::string_view candidate) {
    auto rest = detail::strip_prefix_ignore_case(prefix, candidate);
    if (!rest) return std::nullopt;
    return std::string(*rest);
}

std::vector<AddressSuggestion> addr_complete_from_library(
    std::string_view text, const std::optional<InlineCompletion>& completion, std::span<const LibraryMatch> rows,
    std::span<const std::string> open_tab_urls, std::span<const std::string> engine_suggestions, std::int64_t now_ms,
    std::size_t max_suggested, std::size_t max_library) {
    std::vector<AddressSuggestion> list;
    const std::string_view trimmed = vuro::trim_white_space(text);
    if (trimmed.empty()) return list;
    const TypedAddress typed = addr_classify_input(trimmed);
    std::vector<std::string> seen;

    if (completion) {
        const KeyMatcher matcher(comparison_key(completion->url));
        // The completion brings no title, so the first row with the same key supplies it. Without
        // such a row the title stays empty.
        const auto row =
            std::find_if(rows.begin(), rows.end(), [&](const LibraryMatch& r) { return matcher.matches(r.url); });
        std::string title = row == rows.end() ? std::string() : row->title;
        list.push_back({AddressSuggestion::Page{completion->url, std::move(title), PageSuggestionKind::Completion}});
        seen.push_back(matcher.key());
    } else if (typed.kind == TypedAddress::Kind::Url) {
        list.push_back({AddressSuggestion::GoTo{typed.text}});
        seen.push_back(comparison_key(typed.text));
    }

    // Even when the input is an address, a search for it is offered, using the trimmed text as
    // typed.
    const std::string query = typed.kind == TypedAddress::Kind::Search ? typed.text : std::string(trimmed);
    list.push_back({AddressSuggestion::Search{query, false}});
    append_engine_suggestions(list, engine_suggestions, query, max_suggested);

    std::string_view searched = trimmed;
    while (searched.starts_with('?')) searched.remove_prefix(1);
    const std::vector<std::string> terms = addr_query_words(detail::unicode_lowercase(searched));
    if (terms.empty()) return list;
    append_library_rows(list, seen, rows, terms, open_tab_urls, now_ms, max_library);
    return list;
}

std::optional<InlineCompletion> addr_inline_completion(std::string_view text, std::span<const LibraryMatch> rows,
                                                       std::int64_t now_ms) {
    // The text is not trimmed first, so a trailing space is enough to end completion.
    if (text.empty() || text.starts_with('?') || detail::has_white_space(text)) return std::nullopt;
    // No other character lowercases to these ASCII letters, so an ASCII
    // comparison finds the same typed schemes as the lowercased text would.
    std::string_view scheme;
    if (vuro::ascii_istarts_with(text, "https://")) {
        scheme = "https://";
    } else if (vuro::ascii_istarts_with(text, "http://")) {
        scheme = "http://";
    }
    const std::string_view rest = text.substr(scheme.size());
    // An empty rest is a prefix of every address, so a bare scheme would complete to whichever
    // site scores best.
    if (!scheme.empty() && rest.empty()) return std::nullopt;
    // "example.com/" is matched against page addresses, "example.com" against sites.
    if (rest.find('/') != std::string_view::npos) return complete_path(text, scheme, rest, rows, now_ms);
    return complete_host(text, scheme, rest, rows, now_ms);
}

}  // namespace pellix
