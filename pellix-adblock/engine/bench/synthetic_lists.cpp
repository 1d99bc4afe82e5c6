/*
 * Builds the text of a made-up filter list in Adblock Plus syntax, network rules first and element
 * hiding after, with its random choices drawn from one seeded sequence. The constructor fills a
 * pool of hosts and a pool of sites; lists() then splits the wanted totals into sections and has a
 * rule maker fill each through emit(), which keeps repeats out. The makers share the two pools, so
 * blocking rules, exceptions and domain options can meet on the same names. Adding, removing or
 * reordering a single draw changes the text generated after it for the same seed.
 */
#include "synthetic_lists.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "bench_random.hpp"

namespace pellix::adblock::bench {
namespace {

// Repeated entries weight the draw: com stands six times and net three times among the 35.
constexpr std::string_view kHostTlds[] = {"com",    "com",  "com", "com",  "com", "com",    "net",  "net", "net",
                                          "org",    "io",   "co",  "info", "de",  "co.uk",  "ru",   "fr",  "xyz",
                                          "online", "site", "top", "pl",   "jp",  "com.br", "es",   "it",  "nl",
                                          "biz",    "us",   "eu",  "tv",   "me",  "cc",     "club", "pro"};
constexpr std::string_view kSiteTlds[] = {"com", "com",    "com", "com", "net", "org",    "co.uk", "de",
                                          "fr",  "it",     "es",  "nl",  "jp",  "com.au", "ca",    "ru",
                                          "pl",  "com.br", "in",  "se",  "io",  "tv"};
constexpr std::string_view kHostParts[] = {
    "ad",       "ads",     "adv",     "track",  "stat",     "stats",    "metric", "pixel",   "click",    "tag",
    "serve",    "media",   "bid",     "sync",   "data",     "analytic", "beacon", "promo",   "banner",   "pop",
    "cash",     "link",    "zone",    "hub",    "flow",     "smart",    "go",     "top",     "best",     "max",
    "prime",    "web",     "traffic", "cpm",    "rtb",      "yield",    "native", "push",    "counter",  "insight",
    "audience", "lead",    "affil",   "rev",    "monetize", "reach",    "target", "visitor", "event",    "log",
    "view",     "metrics", "engage",  "signal", "quant",    "spot",     "boost",  "direct",  "exchange", "network"};
constexpr std::string_view kSubdomains[] = {"ads",    "ad",    "track", "t",        "px",      "stats",  "cdn",
                                            "static", "img",   "api",   "s",        "collect", "log",    "events",
                                            "sync",   "pixel", "tags",  "js",       "www",     "secure", "c",
                                            "b",      "p",     "srv",   "delivery", "match",   "rtb",    "bid"};
// Letters only, because these words also go unescaped into regular expressions, query names and
// host paths.
constexpr std::string_view kPathWords[] = {
    "ads",         "ad",         "adv",       "banner",       "banners", "adserver",  "advert",   "adverts",
    "advertising", "sponsor",    "sponsored", "promo",        "popup",   "popunder",  "track",    "tracking",
    "tracker",     "pixel",      "analytics", "stats",        "beacon",  "collect",   "metrics",  "log",
    "tag",         "tags",       "widget",    "affiliate",    "partner", "prebid",    "adframe",  "adimage",
    "adunit",      "impression", "click",     "pageview",     "counter", "telemetry", "insights", "event",
    "rtb",         "vast",       "preroll",   "interstitial", "native",  "adblock",   "adsystem", "adlog"};
// No entry ends in a slash. Rules such as "/ads/pv" end with one of these, and a pattern with a
// slash at both ends would be read as a regular expression.
constexpr std::string_view kFiles[] = {
    "ads.js",      "ad.js",        "adframe.js", "banner.gif",     "pixel.gif",   "track.js",   "analytics.js",
    "tag.js",      "beacon.js",    "count.php",  "impression.php", "click.php",   "adview.php", "show_ads.js",
    "popunder.js", "prebid.js",    "ad.html",    "adframe.html",   "tracking.js", "stats.js",   "collect",
    "event",       "pv",           "1x1.gif",    "spacer.gif",     "loader.js",   "sdk.js",     "widget.js",
    "ads.min.js",  "telemetry.js", "px.gif",     "hit.php",        "log.php",     "b.gif",      "ping.js"};
constexpr std::string_view kSizes[] = {"300x250", "728x90",  "160x600", "468x60",  "320x50",
                                       "300x600", "970x250", "120x600", "336x280", "250x250"};
constexpr std::string_view kClassParts[] = {
    "ad",           "ads",       "advert",    "advertisement", "banner",           "sponsor",
    "sponsored",    "promo",     "promoted",  "adslot",        "ad-slot",          "ad-unit",
    "adunit",       "adbox",     "ad-box",    "ad-container",  "ad-wrapper",       "ad-banner",
    "ad-label",     "native-ad", "dfp",       "gpt",           "leaderboard",      "skyscraper",
    "sidebar-ad",   "top-ad",    "bottom-ad", "sticky-ad",     "inline-ad",        "ad-placeholder",
    "commercial",   "partner",   "affiliate", "paid",          "rectangle",        "billboard",
    "interstitial", "overlay",   "popup",     "cookie-banner", "newsletter-popup", "outstream"};
constexpr std::string_view kElements[] = {"div", "div", "div", "aside", "section", "span", "li", "iframe", "a", "ins"};

// The values index kPerMille and kSectionNames and set the order of the network sections, so a new
// kind needs an entry at the same place in both arrays and a case in network_rule(). kHostPlain
// has to stay first: lists() shares out the kinds from 1 up and gives kind 0 the remainder.
enum Kind : std::uint8_t {
    kHostPlain,
    kHostThirdParty,
    kHostTyped,
    kHostPath,
    kPathPattern,
    kDomainOption,
    kImportant,
    kLeftAnchored,
    kException,
    kKindCount,
};
// Per mille of the network rules; plain host rules take whatever is left
// after these and the regular expressions.
constexpr std::array<unsigned, kKindCount> kPerMille{0, 130, 50, 160, 200, 70, 5, 5, 50};
// A fixed number rather than a share, taken off the network total before the kinds are shared out.
constexpr std::size_t kRegexRules = 40;
// In the order of Kind. The regular expressions have no Kind, so lists() writes their heading
// itself.
constexpr std::array<std::string_view, kKindCount> kSectionNames{
    "Third-party advertising and tracking servers",
    "Third-party servers (third-party requests only)",
    "Servers blocked for some request types",
    "Specific paths on servers",
    "General path patterns",
    "Site-specific blocking",
    "Blocking that overrides exceptions",
    "Address-anchored blocking",
    "Allowlist: fixes for broken sites",
};

// Holds the random sequence, the name pools and the set of rules already written. All of this
// carries over from one call to the next, so a second lists() on the same object would give other
// text than the first.
class Generator {
public:
    // Hosts are drawn before sites, and both before any rule, so changing either pool size changes
    // the whole list for a seed. The pools may hold the same name twice; only finished rules are
    // checked for repeats.
    explicit Generator(std::uint64_t seed) : rng_(seed) {
        for (int i = 0; i < 30000; ++i) hosts_.push_back(ad_host());
        for (int i = 0; i < 8000; ++i) sites_.push_back(site());
    }

    // Returns a list with exactly `network` network rules, regular expressions included, and
    // `cosmetic` element hiding rules. Headings and comment lines come on top of these numbers.
    std::string lists(std::size_t network, std::size_t cosmetic) {
        std::array<std::size_t, kKindCount> counts{};
        const std::size_t regexes = std::min(kRegexRules, network);
        std::size_t assigned = regexes;
        for (std::size_t k = 1; k < kKindCount; ++k) {
            // The cap keeps small totals from overrunning. For 1,000 rules, 40 are regular
            // expressions, the kinds take 130, 50, 160, 200, 70, 5, 5 and 50, and 290 are left for
            // plain hosts. For 100 rules, 40 and then 13, 5, 16 and 20 leave 6, so kDomainOption
            // gets 6 instead of 7 and the later kinds and plain hosts get none.
            counts[k] = std::min(network - assigned, network * kPerMille[k] / 1000);
            assigned += counts[k];
        }
        // Cannot wrap below zero, since the cap above keeps `assigned` at or under `network`.
        // Rounding losses of the other kinds end up here too.
        counts[kHostPlain] = network - assigned;

        std::string out = "[Adblock Plus 2.0]\n! Title: Synthetic general-purpose list\n";
        out += cat({"! Version: ", std::to_string(rng_.next() % 100000000), "\n"});
        out += "! Expires: 4 days (update frequency)\n";
        out += "! Generated for benchmarking: hosts, sites and paths are made up.\n";
        for (std::size_t k = 0; k < kKindCount; ++k) {
            section(out, kSectionNames[k]);
            for (std::size_t i = 0; i < counts[k]; ++i) emit(out, [&] { return network_rule(static_cast<Kind>(k)); });
            // The regular expressions follow the general path patterns, the other rules that name
            // no host.
            if (k == kPathPattern) {
                section(out, "Regular expressions");
                for (std::size_t i = 0; i < regexes; ++i) emit(out, [&] { return regex_rule(); });
            }
        }

        // For 60,000 cosmetic rules this gives 1,000 exceptions, 18,000 generic and 41,000
        // site-specific rules. The two shares together stay under a third of the total, so the
        // subtraction for `specific` cannot wrap.
        std::size_t hide_exceptions = cosmetic / 60;
        std::size_t generic = cosmetic * 3 / 10;
        std::size_t specific = cosmetic - generic - hide_exceptions;
        section(out, "Generic element hiding");
        for (std::size_t i = 0; i < generic; ++i)
            emit(out, [&] {
                // Kept so that the exceptions below can name selectors the list really hides. When
                // emit() refuses a repeat, the selector stays here a second time, but its rule is
                // already in the text, so each entry still matches a written rule.
                generic_selectors_.push_back(generic_selector());
                return cat({"##", generic_selectors_.back()});
            });
        section(out, "Site-specific element hiding");
        for (std::size_t i = 0; i < specific; ++i)
            emit(out, [&] { return cat({site_list(','), "##", specific_selector()}); });
        section(out, "Element hiding exceptions");
        for (std::size_t i = 0; i < hide_exceptions; ++i)
            emit(out, [&] {
                // A view is enough here: generic_selectors_ no longer grows once the generic
                // section is done, so its strings stay in place.
                std::string_view sel =
                    generic_selectors_.empty() ? std::string_view(".ad") : rng_.pick(generic_selectors_);
                return cat({rng_.pick(sites_), "#@#", sel});
            });
        return out;
    }

private:
    // Adds one new rule, drawing again on a repeat, with now and then a
    // comment before it as maintainers leave them.
    template <class Make>
    void emit(std::string& out, Make make) {
        // The insert copies the rule, so it can still be written below. The loop ends only on a
        // rule not seen before, so a section must not ask for more rules than its maker can form:
        // plain host rules, for example, are limited to the distinct names in hosts_.
        std::string rule = make();
        while (!seen_.insert(rule).second) rule = make();
        // Drawn once per accepted rule, about 4 in 1,000, and not counted as a rule.
        if (rng_.chance(0.004)) out += cat({"! ", coin(2, 3), ".", rng_.pick(kSiteTlds), " (reported)\n"});
        out += rule;
        out += '\n';
    }

    // Each heading line starts with "!", which makes it a comment in filter syntax.
    void section(std::string& out, std::string_view name) {
        out += cat({"!\n! ---------- ", name, " ----------\n!\n"});
    }

    // A made-up word from syllables of its own, so that the words of the
    // rules are not the words of the corpus's unlisted sites and paths: a
    // shared small vocabulary would send every request to crowded buckets.
    std::string coin(std::size_t min, std::size_t max) {
        static constexpr std::string_view kSyllables[] = {
            "qua", "bri", "sto", "dex", "vel", "tor", "pli", "gra", "mon", "zel", "han", "cor", "lum", "fen", "dra",
            "wis", "nup", "jas", "kel", "pro", "sev", "ult", "bam", "cri", "hol", "yan", "op",  "ex",  "ar",  "un"};
        std::string w;
        // Both bounds are included: coin(2, 4) adds 0, 1 or 2 to 2 and so joins two to four
        // syllables. A `min` of 0 can give an empty word, and `max` must not be below `min`, as
        // the unsigned subtraction would wrap.
        std::size_t n = min + rng_.below(max - min + 1);
        for (std::size_t i = 0; i < n; ++i) w += rng_.pick(kSyllables);
        return w;
    }

    // Makes a host such as "advel.com" and may put one label before it. About 30% get a word from
    // kSubdomains, as in "cdn.advel.com"; the second chance is taken only by the other 70%, so
    // about 2% get a hex label.
    std::string ad_host() {
        std::string base;
        switch (rng_.below(5)) {
            case 0: base = cat({rng_.pick(kHostParts), coin(1, 2)}); break;
            case 1: base = cat({coin(1, 2), rng_.pick(kHostParts)}); break;
            case 2: base = cat({rng_.pick(kHostParts), "-", coin(1, 2)}); break;
            case 3: base = coin(2, 4); break;
            default: base = cat({rng_.pick(kHostParts), rng_.pick(kHostParts), std::to_string(rng_.below(100))});
        }
        std::string host = cat({base, ".", rng_.pick(kHostTlds)});
        if (rng_.chance(0.3))
            host = cat({rng_.pick(kSubdomains), ".", host});
        else if (rng_.chance(0.03))
            host = cat({hex(rng_, 8), ".", host});
        return host;
    }

    // Site names use coined words only, without the advertising words that ad_host() mixes in.
    std::string site() {
        std::string name = coin(2, 4);
        if (rng_.chance(0.1)) name = cat({name, "-", coin(1, 2)});
        return cat({name, ".", rng_.pick(kSiteTlds)});
    }

    // Three lists in four name one site and the rest two to five, since 1 + below(4) adds one to
    // four more. The separator depends on the caller: element hiding rules part their sites with
    // commas, the domain option with "|".
    std::string site_list(char sep) {
        std::string list = rng_.pick(sites_);
        std::size_t more = rng_.chance(0.25) ? 1 + rng_.below(4) : 0;
        for (std::size_t i = 0; i < more; ++i) list += cat({std::string_view(&sep, 1), rng_.pick(sites_)});
        // An entry with "~" excludes a domain. Its site is drawn afresh, so it need not be a
        // subdomain of a site listed before it.
        if (rng_.chance(0.08))
            list += cat({std::string_view(&sep, 1), "~", rng_.pick(kSubdomains), ".", rng_.pick(sites_)});
        return list;
    }

    // The result starts with a slash, so callers put it straight after a host.
    std::string path() {
        switch (rng_.below(4)) {
            case 0: return cat({"/", rng_.pick(kPathWords), "/"});
            case 1: return cat({"/", rng_.pick(kPathWords), "/", rng_.pick(kFiles)});
            case 2: return cat({"/", coin(1, 2), "/", rng_.pick(kPathWords), "-", coin(1, 2), ".js"});
            default: return cat({"/", rng_.pick(kPathWords), "/", coin(1, 3), "/"});
        }
    }

    // Gives the text after "$", without the "$" itself. Six of the 14 entries are limited to
    // third-party requests and one, by 1p, to first-party ones.
    std::string types() {
        static constexpr std::string_view kTypeOptions[] = {"script",
                                                            "image",
                                                            "xmlhttprequest",
                                                            "subdocument",
                                                            "ping",
                                                            "script,third-party",
                                                            "image,third-party",
                                                            "third-party,xmlhttprequest",
                                                            "script,subdocument,third-party",
                                                            "~image,third-party",
                                                            "stylesheet",
                                                            "media,third-party",
                                                            "websocket",
                                                            "script,1p"};
        return std::string(rng_.pick(kTypeOptions));
    }

    // Patterns without a host, which can match on any site. None both begins and ends with a
    // slash, which would turn it into a regular expression; that is why shapes ending a path use
    // "*" or "^", and why a new shape must keep to this.
    std::string path_pattern() {
        auto pw = [&] { return rng_.pick(kPathWords); };
        switch (rng_.below(10)) {
            case 0: return cat({"/", pw(), "/", pw(), "*"});
            case 1: return cat({rng_.chance(0.5) ? "-" : "_", pw(), rng_.chance(0.5) ? "-" : "_", coin(1, 2), "."});
            case 2: return cat({"/", pw(), rng_.chance(0.5) ? "_" : "-", rng_.pick(kFiles)});
            case 3: return cat({"/", coin(1, 2), "/", pw(), "/*/", rng_.pick(kFiles)});
            case 4: return cat({rng_.chance(0.5) ? "?" : "&", pw(), "_", coin(1, 2), "="});
            case 5: return cat({".", rng_.pick(kHostTlds), "/", pw(), "/", coin(1, 2), "/"});
            // The last word may be empty, giving "/banner_300x250_" as well as
            // "/banner_300x250.vel".
            case 6: return cat({"/", pw(), "_", rng_.pick(kSizes), rng_.chance(0.5) ? "." : "_", coin(0, 1)});
            case 7: return cat({"/", coin(1, 2), "-", pw(), "^"});
            case 8: return cat({"/wp-content/plugins/", coin(1, 2), "-", pw(), "/*"});
            default: return cat({"/", coin(1, 2), "/", pw(), "-", coin(1, 3), ".js"});
        }
    }

    // The sites need "|" between them, because a comma would end this option and start the next.
    std::string domain_option() { return cat({"domain=", site_list('|')}); }

    std::string network_rule(Kind kind) {
        switch (kind) {
            case kHostPlain: return cat({"||", rng_.pick(hosts_), "^"});
            case kHostThirdParty: return cat({"||", rng_.pick(hosts_), "^$third-party"});
            case kHostTyped: return cat({"||", rng_.pick(hosts_), "^$", types()});
            case kHostPath: {
                // Seven in ten of these rules name an ad host, the others a path on an ordinary
                // site.
                const std::string& host = rng_.chance(0.7) ? rng_.pick(hosts_) : rng_.pick(sites_);
                std::string rule = cat({"||", host, path()});
                if (rng_.chance(0.4)) rule += cat({"$", types()});
                return rule;
            }
            case kPathPattern: {
                std::string rule = path_pattern();
                if (rng_.chance(0.3)) rule += cat({"$", types()});
                return rule;
            }
            case kDomainOption: return domain_rule();
            // A rule with the important option blocks even where an exception matches.
            case kImportant:
                if (rng_.chance(0.6)) return cat({"||", rng_.pick(hosts_), "^$important,third-party"});
                return cat({"||", rng_.pick(hosts_), path(), "$script,important"});
            // A single "|" ties the pattern to the start of the address, so the scheme has to
            // match as well and subdomains of the host do not.
            case kLeftAnchored:
                if (rng_.chance(0.5)) return cat({"|http://", rng_.pick(hosts_), "^"});
                return cat({"|https://", rng_.pick(sites_), "/", rng_.pick(kPathWords), "/"});
            case kException: return exception_rule();
            case kKindCount: break;
        }
        // Reached only with kKindCount, which lists() never passes. A kind with no case of its own
        // would end here too: emit() would accept the empty rule once and then draw the same
        // repeat forever.
        return {};
    }

    std::string domain_rule() {
        switch (rng_.below(4)) {
            case 0: return cat({"||", rng_.pick(hosts_), "^$script,", domain_option()});
            case 1: return cat({"||", rng_.pick(hosts_), "^$third-party,", domain_option()});
            case 2: return cat({"/", rng_.pick(kPathWords), "/", rng_.pick(kFiles), "$", domain_option()});
            default: {
                // Drawn once and used twice, so that the rule covers a site's requests to itself,
                // as in "||velmon.com/ads/$xmlhttprequest,domain=velmon.com".
                const std::string& site = rng_.pick(sites_);
                return cat({"||", site, "/", rng_.pick(kPathWords), "/$xmlhttprequest,domain=", site});
            }
        }
    }

    std::string exception_rule() {
        // One draw is compared with rising limits, so a shape's share is the distance to the limit
        // before it: 25, 25, 15, 15, 10, 5 and 5 in 100. Moving one limit changes the share of the
        // next shape as well.
        std::size_t roll = rng_.below(100);
        if (roll < 25) return cat({"@@||", rng_.pick(hosts_), "^$script,", domain_option()});
        if (roll < 50) {
            std::string rule = cat({"@@||", rng_.pick(sites_), path()});
            if (rng_.chance(0.5)) rule += "$script";
            return rule;
        }
        if (roll < 65) return cat({"@@||", rng_.pick(hosts_), path(), "$xmlhttprequest,", domain_option()});
        if (roll < 80) return cat({"@@/", rng_.pick(kPathWords), "/", rng_.pick(kFiles), "$script,", domain_option()});
        if (roll < 90) return cat({"@@||", rng_.pick(hosts_), "^$image,", domain_option()});
        // These do not allow a request; they turn off generic element hiding, or all of it, on the
        // site's pages.
        if (roll < 95) return cat({"@@||", rng_.pick(sites_), rng_.chance(0.5) ? "^$generichide" : "^$elemhide"});
        return cat({"@@||", rng_.pick(hosts_), "/", rng_.pick(kFiles), "$", domain_option()});
    }

    // The slash at each end marks the rule as a regular expression, with options after the last
    // one. Slashes inside are escaped, and each doubled backslash here is a single one in the
    // list, as in "/\/velmon\/[0-9a-f]{24,32}\/(ads|log)\//". The alternation may hold the same
    // word twice.
    std::string regex_rule() {
        auto alt = [&] { return cat({"(", rng_.pick(kPathWords), "|", rng_.pick(kPathWords), ")"}); };
        switch (rng_.below(4)) {
            case 0:
                return cat({"/^https?:\\/\\/([a-z0-9-]+\\.)?", coin(2, 3), "\\.(com|net|", rng_.pick(kHostTlds),
                            ")\\/[a-z0-9]{8,}\\.js/$script,third-party"});
            case 1: return cat({"/\\/", coin(2, 3), "\\/[0-9a-f]{24,32}\\/", alt(), "\\//"});
            case 2:
                return cat({"/^https:\\/\\/[a-z]{6,12}\\.(top|xyz|site|online)\\/[a-z]{4,}\\/[0-9]{3,}/$script,domain=",
                            rng_.pick(sites_)});
            default: return cat({"/\\.", coin(1, 2), "\\/", alt(), "s?\\/[0-9]+x[0-9]+\\./$image"});
        }
    }

    // Every shape starts with a letter, so the name can follow "." or "#" in a selector without
    // escaping. The sizes begin with digits and therefore come only after the underscore.
    std::string class_name() {
        std::string_view part = rng_.pick(kClassParts);
        switch (rng_.below(5)) {
            case 0: return cat({part, "-", coin(1, 2)});
            case 1: return cat({coin(1, 2), "-", part});
            case 2: return cat({part, "_", rng_.pick(kSizes)});
            case 3: return cat({coin(1, 2), "__", part});
            default: return cat({part, std::to_string(rng_.below(20))});
        }
    }

    std::string generic_selector() {
        switch (rng_.below(10)) {
            case 0:
            case 1:
            case 2: return cat({".", class_name()});
            case 3: return cat({"#", class_name()});
            case 4:
                // Always ten digits before the last dash, from 1000000000 to 1899999999.
                return cat({"#div-ad-slot-", std::to_string(1000000000 + rng_.below(900000000)), "-",
                            std::to_string(rng_.below(10))});
            // Matches ids by their beginning: "ad-vel" gives [id^="ad-vel-"], which also covers
            // ids with a number after it.
            case 5: return cat({rng_.pick(kElements), "[id^=\"", class_name(), "-\"]"});
            case 6: return cat({"[class*=\"", rng_.pick(kClassParts), "_", coin(1, 2), "\"]"});
            case 7: return cat({"a[href^=\"https://", rng_.pick(hosts_), "/\"]"});
            case 8: return cat({"iframe[src*=\"", rng_.pick(hosts_), "\"]"});
            default: return cat({rng_.pick(kElements), ".", class_name()});
        }
    }

    // Selectors for rules that already name their sites. They include child and position
    // selectors, which generic_selector() does not make.
    std::string specific_selector() {
        switch (rng_.below(8)) {
            case 0:
            case 1: return cat({".", class_name()});
            case 2: return cat({"#", coin(1, 2), "-", rng_.pick(kClassParts)});
            case 3: return cat({rng_.pick(kElements), ".", coin(1, 2), " > .", class_name()});
            case 4: return cat({rng_.pick(kElements), "[data-", coin(1, 2), "=\"", rng_.pick(kClassParts), "\"]"});
            case 5:
                return cat({".", coin(1, 2), " > ", rng_.pick(kElements), ":nth-of-type(",
                            std::to_string(1 + rng_.below(6)), ")"});
            // One rule with two selectors: the site list before "##" holds for both.
            case 6: return cat({".", class_name(), ", .", class_name()});
            default: return cat({"#", class_name()});
        }
    }

    Rng rng_;
    std::vector<std::string> hosts_, sites_, generic_selectors_;
    // Spans network and element hiding rules alike, so no rule occurs twice in the whole text.
    std::unordered_set<std::string> seen_;
};

}  // namespace

// Uses a fresh Generator for each call, so equal arguments give equal text.
std::string make_synthetic_lists(std::uint64_t seed, std::size_t network_rules, std::size_t cosmetic_rules) {
    return Generator(seed).lists(network_rules, cosmetic_rules);
}

}  // namespace pellix::adblock::bench
