/*
 * Builds the table of known filter lists and works out which of them the settings call for. The
 * settings give the levels in use, each level gives list ids, the user's extra ids join those, and
 * adblock_find_source turns ids into records. Ids are therefore the link between the tables here.
 * Custom levels and added lists have no fixed name, so theirs is derived from an FNV-1a hash of
 * their content and comes out alike for the same input.
 */
#include "pellix/adblock/lib/catalog.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>
#include <vuro/base/hash.hpp>
#include <vuro/base/text.hpp>
#include <vuro/url/url.hpp>

namespace pellix {

namespace {

// Hosts of the list maintainers. Every address is https: filter lists decide
// what pages may load, so they never come over a channel anyone can rewrite.
// Arrays, not literals: start-up reads them, and the release link keeps named
// constants with the others start-up reads (app/type-names.ld).
constexpr char kDownloadServer[] = "https://easylist-downloads.adblockplus.org";
constexpr char kMaintainersSite[] = "https://easylist.to";
constexpr char kSocialListServer[] = "https://secure.fanboy.co.nz";
constexpr char kAdServerListSite[] = "https://pgl.yoyo.org";
constexpr char kCodeHost[] = "https://github.com";
constexpr char kRawFileServer[] = "https://raw.githubusercontent.com";

std::string at(std::string_view host, std::string_view path) { return std::string(host) + std::string(path); }

// A list's title shows in Settings and is read out; a user name and password
// typed into its address stay in the address it is fetched from only.
std::string shown_address(const std::string& address) {
    auto url = vuro::url::Url::parse(address);
    if (!url || !url->has_credentials()) return address;
    url->set_username("");
    url->set_password("");
    return std::string(url->href());
}

std::string maintainers_license() {
    return "GPL-3.0 or CC BY-SA 3.0 (" + at(kMaintainersSite, "/pages/licence.html") + ")";
}
std::string attribution_license() { return "CC BY 3.0 (https://creativecommons.org/licenses/by/3.0/)"; }
std::string share_alike_license() { return "CC BY-SA 3.0 (https://creativecommons.org/licenses/by-sa/3.0/)"; }

Source catalog_entry(std::string_view id, std::string_view title, ListPurpose purpose, std::vector<std::string> urls,
                     std::string homepage, std::string license, std::vector<std::string> languages = {},
                     ListFormat format = ListFormat::adblock) {
    return Source{.id = std::string(id),
                  .title = std::string(title),
                  .purpose = purpose,
                  .format = format,
                  .urls = std::move(urls),
                  .homepage = std::move(homepage),
                  .license = std::move(license),
                  .languages = std::move(languages)};
}

// Fills in what regional lists on the download server share: one address without a fallback, the
// maintainers' home page and licence, and one language. The path must begin with a slash, because
// at() joins the two parts without adding one.
Source regional(std::string_view id, std::string_view title, std::string_view path, std::string_view language) {
    return catalog_entry(id, title, ListPurpose::regional, {at(kDownloadServer, path)}, at(kMaintainersSite, "/"),
                         maintainers_license(), {std::string(language)});
}

std::vector<Source> build_catalog() {
    const std::string maintainers_home = at(kMaintainersSite, "/");
    const std::string ad_server_home = at(kAdServerListSite, "/adservers/");
    std::vector<Source> catalog;
    catalog.reserve(16);
    catalog.push_back(
        catalog_entry("easylist", "EasyList", ListPurpose::ads,
                      {at(kDownloadServer, "/easylist.txt"), at(kMaintainersSite, "/easylist/easylist.txt")},
                      maintainers_home, maintainers_license()));
    catalog.push_back(
        catalog_entry("easyprivacy", "EasyPrivacy", ListPurpose::privacy,
                      {at(kDownloadServer, "/easyprivacy.txt"), at(kMaintainersSite, "/easylist/easyprivacy.txt")},
                      maintainers_home, maintainers_license()));
    catalog.push_back(catalog_entry("abp-anti-cv", "ABP Anti-Circumvention Filter List", ListPurpose::ads,
                                    {at(kDownloadServer, "/abp-filters-anti-cv.txt")},
                                    at(kCodeHost, "/abp-filters/abp-filters-anti-cv"), "GPL-3.0"));
    catalog.push_back(catalog_entry("adblock-warning-removal", "Adblock Warning Removal List", ListPurpose::ads,
                                    {at(kDownloadServer, "/antiadblockfilters.txt")},
                                    at(kCodeHost, "/easylist/antiadblockfilters"), maintainers_license()));
    catalog.push_back(catalog_entry("fenwald-social", "Fenwald's Social Blocking List", ListPurpose::social,
                                    {at(kSocialListServer, "/fenwald-social.txt")}, maintainers_home,
                                    attribution_license()));
    catalog.push_back(catalog_entry("easylist-cookie", "Easylist Cookie List", ListPurpose::cookies,
                                    {at(kSocialListServer, "/fenwald-cookiemonster.txt")}, maintainers_home,
                                    attribution_license()));
    catalog.push_back(catalog_entry("fenwald-annoyance", "Fenwald's Annoyance List", ListPurpose::annoyances,
                                    {at(kSocialListServer, "/fenwald-annoyance.txt")}, maintainers_home,
                                    attribution_license()));
    // The one entry in hosts syntax. The empty braces stand for languages and are there to reach
    // the format argument, which would otherwise default to adblock.
    catalog.push_back(catalog_entry(
        "tobrin", "Tobrin's Ad and tracking server list", ListPurpose::ads,
        {at(kAdServerListSite, "/adservers/serverlist.php?hostformat=hosts&showintro=1&mimetype=plaintext")},
        ad_server_home, "No license published; terms at " + ad_server_home, {}, ListFormat::hosts));
    catalog.push_back(regional("easylist-germany", "EasyList Germany", "/easylistgermany.txt", "de"));
    catalog.push_back(regional("easylist-dutch", "EasyList Dutch", "/easylistdutch.txt", "nl"));
    catalog.push_back(regional("easylist-spanish", "EasyList Spanish", "/easylistspanish.txt", "es"));
    catalog.push_back(regional("easylist-italy", "EasyList Italy", "/easylistitaly.txt", "it"));
    catalog.push_back(regional("easylist-portuguese", "EasyList Portuguese", "/easylistportuguese.txt", "pt"));
    catalog.push_back(catalog_entry("easylist-china", "EasyList China", ListPurpose::regional,
                                    {at(kRawFileServer, "/easylist/easylistchina/refs/heads/master/easylistchina.txt")},
                                    at(kCodeHost, "/easylist/easylistchina"), maintainers_license(), {"zh"}));
    catalog.push_back(regional("easylist-polish", "EasyList Polish", "/easylistpolish.txt", "pl"));
    // Served by the shared download server, yet spelled out because its home page and licence
    // differ from those regional() would fill in.
    catalog.push_back(catalog_entry("liste-fr", "Liste FR", ListPurpose::regional,
                                    {at(kDownloadServer, "/liste_fr.txt")}, at(kCodeHost, "/easylist/listefr"),
                                    share_alike_license(), {"fr"}));
    return catalog;
}

// Each table contains the one before it: light's two ids are among strong's five, and those among
// aggressive's seven. The ids must match the catalog's byte for byte, since adblock_sources_in_use
// drops an id it cannot find without an error.
constexpr std::array<std::string_view, 2> kLightLists = {"easyprivacy", "fenwald-social"};
constexpr std::array<std::string_view, 5> kStrongLists = {"easylist", "abp-anti-cv", "adblock-warning-removal",
                                                          "easyprivacy", "fenwald-social"};
constexpr std::array<std::string_view, 7> kAggressiveLists = {
    "easylist", "abp-anti-cv", "adblock-warning-removal", "easyprivacy", "fenwald-social", "tobrin", "easylist-cookie"};

std::vector<SourceId> ids_of(std::span<const std::string_view> ids) { return {ids.begin(), ids.end()}; }

bool contains(const std::vector<SourceId>& ids, std::string_view id) { return std::ranges::find(ids, id) != ids.end(); }

}  // namespace

// Built on the first call; the language runs this initialisation once even when several threads
// arrive together. The vector is never changed afterwards, so the span and references into it stay
// valid until the program exits.
std::span<const Source> adblock_catalog() {
    static const std::vector<Source> catalog = build_catalog();
    return catalog;
}

std::uint64_t adblock_fnv1a64(std::string_view bytes) { return vuro::fnv1a64(bytes); }

std::vector<SourceId> adblock_level_list_ids(const Level& level) {
    switch (level.kind) {
        case Level::Kind::Off: return {};
        case Level::Kind::Light: return ids_of(kLightLists);
        case Level::Kind::Strong: return ids_of(kStrongLists);
        case Level::Kind::Aggressive: return ids_of(kAggressiveLists);
        case Level::Kind::Custom: return level.sources;
    }
    return {};
}

// A preset's key is its word; a custom level's is derived from its ids in order and its two flags.
// The same ids in another order are hashed differently, in line with level equality, which
// compares them in order too.
std::string adblock_level_key(const Level& level) {
    if (!level.is_custom()) return std::string(adblock_level_word(level.kind));
    std::uint64_t hash = vuro::kFnv64OffsetBasis;
    for (const SourceId& id : level.sources) {
        hash = vuro::fnv1a64(id, hash);
        // The zero byte closes each id, so {"ab", "c"} and {"a", "bc"} feed different bytes to the
        // hash. The length is given because a view made from the bare literal would stop at the
        // zero and be empty.
        hash = vuro::fnv1a64(std::string_view("\0", 1), hash);
    }
    const char flags[2] = {level.document_blocking ? '\1' : '\0', level.same_site_blocking ? '\1' : '\0'};
    hash = vuro::fnv1a64(std::string_view(flags, 2), hash);
    // Only the low 32 bits go into the key, padded to eight digits: 0x1f becomes
    // "custom-0000001f".
    return fmt::format("custom-{:08x}", static_cast<std::uint32_t>(hash));
}

Source adblock_custom_source(std::string_view typed) {
    // Trimmed before hashing, so an address pasted with a space or line end around it gets the
    // same id. The id covers the address with any user name and password, which shown_address
    // takes out of the title.
    const std::string address(vuro::trim_white_space(typed));
    Source source;
    source.id = fmt::format("custom-{:016x}", adblock_fnv1a64(address));
    source.title = shown_address(address);
    source.purpose = ListPurpose::ads;
    source.format = ListFormat::adblock;
    source.urls = {address};
    return source;
}

// The level's ids come first, then the extra lists not yet present, so an extra that repeats one
// of them or an earlier extra adds nothing. Off stays empty even when extras are set.
std::vector<SourceId> adblock_settings_list_ids(const BlockerSettings& settings, const Level& level) {
    if (level.is_off()) return {};
    std::vector<SourceId> ids = adblock_level_list_ids(level);
    for (const SourceId& extra : settings.extra_lists) {
        if (!contains(ids, extra)) ids.push_back(extra);
    }
    return ids;
}

// The default level comes first, then the sites' levels in the order of settings.sites, each
// distinct level once and Off left out. With a strong default and sites set to strong, off and
// light, the result is strong, light.
std::vector<Level> adblock_levels_in_use(const BlockerSettings& settings) {
    std::vector<Level> levels;
    const auto collect = [&](const Level& level) {
        if (level.is_off() || std::ranges::find(levels, level) != levels.end()) return;
        levels.push_back(level);
    };
    collect(settings.level);
    for (const auto& [site, level] : settings.sites) collect(level);
    return levels;
}

// The catalog is searched first, so an added list with a catalog id cannot take that entry's
// place. The record is a copy, which lets adblock_sources_in_use move from it.
std::optional<Source> adblock_find_source(const BlockerSettings& settings, std::string_view id) {
    for (const Source& source : adblock_catalog()) {
        if (source.id == id) return source;
    }
    for (const Source& source : settings.custom_sources) {
        if (source.id == id) return source;
    }
    return std::nullopt;
}

std::vector<Source> adblock_sources_in_use(const BlockerSettings& settings) {
    std::vector<SourceId> seen;
    std::vector<Source> sources;
    for (const Level& level : adblock_levels_in_use(settings)) {
        for (const SourceId& id : adblock_settings_list_ids(settings, level)) {
            if (contains(seen, id)) continue;
            // Marked before the lookup, so an id that names no list is searched for once and then
            // left out. A list shared by several levels appears once, at the place of its first
            // use.
            seen.push_back(id);
            if (auto source = adblock_find_source(settings, id)) sources.push_back(std::move(*source));
        }
    }
    return sources;
}

}  // namespace pellix
