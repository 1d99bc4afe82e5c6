/*
 * Builds a repeatable set of web requests for the benchmark out of the text of a filter list. The
 * list is first sorted into a few kinds of rule; each request then comes from a weighted draw that
 * either turns a sampled rule into an address it should match or makes up ordinary page traffic. A
 * second pass lengthens some of the addresses. Nearly all choices come from one seeded generator,
 * so the result depends on the order of the draws: adding, removing or moving one changes the
 * requests after it.
 */
#include "corpus.hpp"

#include <array>

#include "bench_random.hpp"

namespace pellix::adblock::bench {
namespace {

// Option names that type_of_rule recognises as request types. It returns views of these literals,
// which stay valid for the whole run.
constexpr std::array<std::string_view, 12> kTypes{"document",       "subdocument", "script", "stylesheet",
                                                  "image",          "font",        "media",  "object",
                                                  "xmlhttprequest", "websocket",   "ping",   "other"};

// One network rule taken apart, with a leading \"@@\" already removed. `domains` leaves out the
// entries excluded with \"~\", so a rule with exclusions alone has none.
struct ListRule {
    std::string pattern;  // before "$"
    std::string options;
    std::vector<std::string> domains;  // included `domain=` entries
};

// Rules by the kind of request they can produce. A rule goes into one group at most, and plain
// hosts are kept without their \"||\" and \"^\".
struct ListSamples {
    std::vector<std::string> plain_hosts;
    std::vector<ListRule> domain_rules, exceptions, path_rules;
};

// Empty parts in the middle are kept and a last empty one is not: \"a,,b,\" gives \"a\", \"\" and
// \"b\". Empty input gives no parts. The parts are copies, so they outlive the text they came
// from.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    while (!s.empty()) {
        std::size_t at = s.find(sep);
        out.emplace_back(s.substr(0, at));
        if (at == std::string_view::npos) break;
        s.remove_prefix(at + 1);
    }
    return out;
}

ListRule read_rule(std::string_view line) {
    ListRule r;
    // The last \"$\" starts the options: \"||ads.example^$script,domain=a.example|~b.example\"
    // gives the pattern \"||ads.example^\" and the single domain \"a.example\". Without a \"$\"
    // the position is npos and the whole line becomes the pattern.
    std::size_t dollar = line.rfind('$');
    r.pattern = std::string(line.substr(0, dollar));
    if (dollar != std::string_view::npos) r.options = std::string(line.substr(dollar + 1));
    for (const auto& opt : split(r.options, ','))
        if (opt.starts_with("domain="))
            for (const auto& d : split(std::string_view(opt).substr(7), '|'))
                if (!d.empty() && d[0] != '~') r.domains.push_back(d);
    return r;
}

ListSamples sample_lists(std::string_view text) {
    ListSamples s;
    for (const auto& raw : split(text, '\n')) {
        std::string_view line = raw;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Comments and the header are passed over, and so is a line with \"#\" anywhere in it,
        // which covers the element-hiding rules.
        if (line.empty() || line[0] == '!' || line[0] == '[' || line.find('#') != std::string_view::npos) continue;
        if (line.find("popup") != std::string_view::npos || line.find("csp=") != std::string_view::npos) continue;
        bool exception = line.starts_with("@@");
        ListRule r = read_rule(exception ? line.substr(2) : line);
        // The size is checked first, since front() and back() need a non-empty pattern and a lone
        // \"/\" is not a regular expression.
        if (r.pattern.size() > 1 && r.pattern.front() == '/' && r.pattern.back() == '/') continue;  // regex
        // The order of the tests decides the group: an exception stays one even with domains, and
        // a rule with domains is never taken for a plain host.
        if (exception) {
            s.exceptions.push_back(std::move(r));
        } else if (!r.domains.empty()) {
            s.domain_rules.push_back(std::move(r));
        } else if (r.pattern.starts_with("||") && r.pattern.ends_with("^") &&
                   r.pattern.find_first_of("*/") == std::string::npos) {
            // Three characters are markers: \"||ads.example^\" has 14, so 11 are taken from
            // position 2, giving \"ads.example\". The rule's options are not kept.
            s.plain_hosts.push_back(r.pattern.substr(2, r.pattern.size() - 3));
        } else if (!r.pattern.starts_with("||") && r.pattern.find('/') != std::string::npos) {
            s.path_rules.push_back(std::move(r));
        }
    }
    return s;
}

// \"com\" stands three times among the fifteen endings, so about a fifth of the sites get it.
// Names are not checked for repeats.
std::vector<std::string> make_sites(Rng& rng, std::size_t n) {
    static constexpr std::string_view kTlds[] = {"com", "com",    "com", "net", "org", "co.uk", "de",       "fr",
                                                 "io",  "com.au", "jp",  "es",  "it",  "nl",    "github.io"};
    std::vector<std::string> sites;
    for (std::size_t i = 0; i < n; ++i)
        sites.push_back(cat({word(rng, 2, 4), ".", kTlds[rng.below(std::size(kTlds))]}));
    return sites;
}

std::string_view random_type(Rng& rng) {
    // Roughly the mix of a page's sub-resources.
    static constexpr std::array<std::pair<std::string_view, int>, 11> kMix{{
        {"image", 30},
        {"script", 20},
        {"xmlhttprequest", 15},
        {"stylesheet", 8},
        {"subdocument", 6},
        {"other", 5},
        {"font", 4},
        {"media", 3},
        {"ping", 4},
        {"websocket", 2},
        {"object", 1},
    }};
    int total = 0;
    for (auto& [t, w] : kMix) total += w;
    // Walks the weights, which add up to 98. A draw of 35 is past the 30 of \"image\", leaving 5,
    // which is below the 20 of \"script\".
    int r = static_cast<int>(rng.below(static_cast<std::size_t>(total)));
    for (auto& [t, w] : kMix) {
        if (r < w) return t;
        r -= w;
    }
    return "other";
}

std::string path_for(Rng& rng, std::string_view type) {
    // Drawn before the type is looked at, so it uses up random numbers even for the types whose
    // path leaves it out.
    std::string dir = word(rng, 1, 2);
    if (type == "script") return cat({"/static/js/", dir, ".", hex(rng, 8), ".js"});
    if (type == "stylesheet") return cat({"/assets/css/", dir, ".css?v=", hex(rng, 6)});
    if (type == "image")
        return cat({"/images/", dir, "/", word(rng, 1, 3), "-", std::to_string(rng.below(5000)),
                    rng.chance(0.5) ? ".jpg" : ".png"});
    if (type == "font") return cat({"/fonts/", dir, ".woff2"});
    if (type == "media") return cat({"/media/", hex(rng, 12), ".mp4"});
    if (type == "xmlhttprequest")
        return cat({"/api/v", std::to_string(1 + rng.below(3)), "/", dir, "?id=", std::to_string(rng.below(100000)),
                    "&lang=en"});
    if (type == "subdocument") return cat({"/embed/", dir, ".html"});
    if (type == "ping") return cat({"/collect?event=", dir});
    if (type == "websocket") return cat({"/socket/", hex(rng, 8)});
    return cat({"/", dir, "/", word(rng, 1, 2)});
}

// A URL that a pattern (anchors, "*", "^") matches.
std::string instantiate(std::string_view pattern, std::string_view host, Rng& rng) {
    std::string url;
    std::string_view body = pattern;
    if (body.starts_with("||")) {
        body.remove_prefix(2);
        url = "https://";
    } else if (body.starts_with("|")) {
        body.remove_prefix(1);
        // An address-start anchor leaves no room for a made-up host, so a pattern that does not
        // begin with \"http\" gives an empty result, which the caller must skip.
        if (!body.starts_with("http")) return {};
    } else {
        url = cat({"https://", host});
        if (!body.starts_with("/")) url += cat({"/", word(rng, 1, 2)});
    }
    if (body.ends_with("|")) body.remove_suffix(1);
    for (char c : body) {
        if (c == '*')
            url += word(rng, 1, 2);
        else if (c == '^')
            url += '/';
        else
            url += c;
    }
    std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    // The search starts behind \"://\", so the slashes of the scheme do not count as the path.
    if (url.find('/', scheme + 3) == std::string::npos) url += "/";
    return url;
}

std::string_view type_of_rule(const ListRule& r, Rng& rng) {
    std::vector<std::string_view> named;
    for (const auto& opt : split(r.options, ','))
        for (auto t : kTypes)
            if (opt == t) named.push_back(t);
    if (r.options.find("xhr") != std::string::npos) named.push_back("xmlhttprequest");
    // A rule that names no type applies to many, so one is drawn from the usual mix; otherwise one
    // of the named types is picked with equal chance.
    if (named.empty()) return random_type(rng);
    return named[rng.below(named.size())];
}

// A value of a tracking parameter: an id, an encoded address, or a blob.
std::string long_value(Rng& rng) {
    static constexpr std::string_view kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    auto run = [&](std::size_t n, std::string_view alphabet) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += alphabet[rng.below(alphabet.size())];
        return out;
    };
    // One of three forms with equal chance: 6 to 35 characters, a percent-encoded address, or 40
    // to 239 characters.
    switch (rng.below(3)) {
        case 0: return run(6 + rng.below(30), kAlnum);
        case 1:
            return cat({"https%3A%2F%2Fwww.", word(rng, 1, 3), ".com%2F", word(rng, 1, 2), "%3Fid%3D", run(8, kAlnum)});
        default: return run(40 + rng.below(200), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    }
}

// The address with tracking parameters until it is 300 to 1,500 long.
std::string lengthened(std::string url, Rng& rng) {
    static constexpr std::string_view kKeys[] = {"utm_source", "gclid", "cid",  "tid", "dl",   "dt",  "sr",
                                                 "ul",         "_p",    "gdpr", "ord", "auid", "gtm", "v"};
    // The length to reach, not an exact size: whole parameters are added until the address is at
    // least this long, and one that already is stays unchanged.
    const std::size_t length = 300 + rng.below(1200);
    char separator = url.find('?') == std::string::npos ? '?' : '&';
    while (url.size() < length) {
        url += separator;
        url += kKeys[rng.below(std::size(kKeys))];
        url += '=';
        url += long_value(rng);
        separator = '&';
    }
    return url;
}

std::string site_domain(std::string_view entry) {
    // A list entry can stand for any ending, but a request needs a real host, so \"shop.*\"
    // becomes \"shop.com\".
    if (entry.ends_with(".*")) return cat({entry.substr(0, entry.size() - 2), ".com"});
    return std::string(entry);
}

}  // namespace

std::string_view origin_name(Origin origin) {
    switch (origin) {
        case Origin::listed_host: return "listed host";
        case Origin::domain_option: return "domain= rule";
        case Origin::exception: return "exception rule";
        case Origin::listed_path: return "listed path";
        case Origin::first_party: return "first-party";
        case Origin::cdn: return "CDN";
        case Origin::document: return "top-level document";
        case Origin::long_address: return "long address";
    }
    // Reached when the value is none of the named origins.
    return "?";
}

// The same list text, count and seed give the same requests in the same order.
std::vector<CorpusRequest> make_corpus(std::string_view list_text, std::size_t count, std::uint64_t seed) {
    Rng rng(seed);
    ListSamples lists = sample_lists(list_text);
    std::vector<std::string> sites = make_sites(rng, 3000);
    const std::vector<std::string> cdns = {
        "cdnjs.cloudflare.com",    "cdn.jsdelivr.net",    "fonts.googleapis.com",
        "fonts.gstatic.com",       "ajax.googleapis.com", "unpkg.com",
        "code.jquery.com",         "i.ytimg.com",         "pbs.twimg.com",
        "upload.wikimedia.org",    "s3.amazonaws.com",    "use.typekit.net",
        "maxcdn.bootstrapcdn.com", "cdn.shopify.com",     "static.cloudflareinsights.com",
        "images.unsplash.com",
    };
    std::vector<CorpusRequest> out;
    out.reserve(count);
    auto page_of = [&](const std::string& site) {
        return cat({"https://www.", site, "/", word(rng, 1, 3), "/", std::to_string(rng.below(100000)), ".html"});
    };
    // Counts finished requests and not attempts, since a rule that yields no address starts the
    // round over with fresh draws.
    while (out.size() < count) {
        const std::string& site = rng.pick(sites);
        std::string page = page_of(site);
        // The limits below are in thousandths: 17% listed hosts, 4% domain rules, 3% exceptions,
        // 6% listed paths, 3% documents, 15% CDN and the other 52% first-party. If a group is
        // empty, its share falls to the next branch that can take it.
        std::size_t roll = rng.below(1000);
        CorpusRequest r;
        if (roll < 170 && !lists.plain_hosts.empty()) {
            std::string host = rng.pick(lists.plain_hosts);
            // One request in five goes to a subdomain, which a \"||host^\" rule covers as well.
            if (rng.chance(0.2)) host = cat({word(rng, 1, 2), ".", host});
            std::string type(random_type(rng));
            r = {cat({"https://", host, path_for(rng, type)}), page, type, Origin::listed_host};
        } else if (roll < 210 && !lists.domain_rules.empty()) {
            const ListRule& rule = rng.pick(lists.domain_rules);
            // sample_lists puts no rule without domains in this group, which pick relies on: it
            // would read past the end of an empty list. In the other 30% the page is an unrelated
            // site, where the rule is unlikely to apply.
            std::string source_site = rng.chance(0.7) ? site_domain(rng.pick(rule.domains)) : site;
            std::string url = instantiate(rule.pattern, cat({"ads.", rng.pick(sites)}), rng);
            if (url.empty()) continue;
            r = {url, cat({"https://", source_site, "/", word(rng, 1, 2)}), std::string(type_of_rule(rule, rng)),
                 Origin::domain_option};
        } else if (roll < 240 && !lists.exceptions.empty()) {
            const ListRule& rule = rng.pick(lists.exceptions);
            std::string url = instantiate(rule.pattern, cat({"static.", rng.pick(sites)}), rng);
            if (url.empty()) continue;
            std::string source =
                rule.domains.empty() ? page : cat({"https://www.", site_domain(rng.pick(rule.domains)), "/"});
            r = {url, source, std::string(type_of_rule(rule, rng)), Origin::exception};
        } else if (roll < 300 && !lists.path_rules.empty()) {
            const ListRule& rule = rng.pick(lists.path_rules);
            std::string url = instantiate(rule.pattern, rng.pick(sites), rng);
            if (url.empty()) continue;
            r = {url, page, std::string(type_of_rule(rule, rng)), Origin::listed_path};
        } else if (roll < 330) {
            bool listed = rng.chance(0.15) && !lists.plain_hosts.empty();
            std::string url = listed ? cat({"https://", rng.pick(lists.plain_hosts), "/"}) : page;
            // A top-level document is its own source, so both addresses are the same.
            r = {url, url, "document", Origin::document};
        } else if (roll < 480) {
            std::string type(random_type(rng));
            std::string host = rng.pick(cdns);
            if (host == "s3.amazonaws.com") host = cat({word(rng, 1, 2), ".s3.amazonaws.com"});
            r = {cat({"https://", host, path_for(rng, type)}), page, type, Origin::cdn};
        } else {
            static constexpr std::string_view kSubs[] = {"www", "static", "img", "api", "cdn", "media", "assets"};
            std::string type(random_type(rng));
            std::string host = cat({kSubs[rng.below(std::size(kSubs))], ".", site});
            r = {cat({"https://", host, path_for(rng, type)}), page, type, Origin::first_party};
        }
        out.push_back(std::move(r));
    }
    // Drawn apart, so the requests above stay as they are.
    Rng long_rng(seed ^ 0x10a9);
    // Takes requests 12, 37, 62 and so on, which is 40 out of 1,000.
    for (std::size_t i = 12; i < out.size(); i += 25) {
        out[i].url = lengthened(std::move(out[i].url), long_rng);
        // Replaces the origin the request was made with, so these are counted as long addresses
        // and no longer under their first kind.
        out[i].origin = Origin::long_address;
    }
    return out;
}

}  // namespace pellix::adblock::bench
