/*
 * Turns a parsed filter set into the flat arrays that lookups run on. Network rules bound to a
 * host are filed at once under that host's key; the others wait until the whole set has been read,
 * because the best token to file a rule under is one that few other rules share. Hiding rules
 * follow, split by whether they name sites, and generic ones by the class or id their selector
 * starts with. Strings and domain lists are stored once and referred to by offset. Rules that no
 * key leads to go into fallback lists, which are written last along with the regex count.
 */
#include "builder.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <unordered_set>

#include "compact_map.hpp"
#include "keys.hpp"
#include "tokens.hpp"

namespace pellix::adblock::detail {
namespace {

// The order must match the array of output indexes in run(), which is walked by these numbers.
enum IndexId : std::size_t { kImportantIx, kBlockIx, kExceptionIx, kPageIx, kCosmeticExceptionIx, kIndexCount };

using Entries = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

// Rules of one index on their way to its maps: each entry pairs a lookup key with a rule id, and a
// rule may have several entries. The fallback holds rules with no usable key.
struct IndexEntries {
    Entries hosts, tokens, pairs;
    std::vector<std::uint32_t> fallback;
};

// A token and the start of the next one, by its key.
struct PairKey {
    std::uint64_t key;
    bool common;  // the first token is common in URLs, and so are tokens starting as the second does
    friend bool operator==(const PairKey&, const PairKey&) = default;
    friend auto operator<=>(const PairKey&, const PairKey&) = default;
};

// A rule waiting for its token, which depends on every other rule's tokens.
struct Pending {
    // The rule is already stored under this id; only the choice of its key is still open.
    std::uint32_t rule;
    IndexId index;
    std::vector<std::string> tokens;
    std::vector<PairKey> pairs;
    std::vector<std::uint64_t> includes;
};

// Only requests are looked up by token pairs; pages are not.
bool takes_pairs(IndexId index) { return index == kImportantIx || index == kBlockIx || index == kExceptionIx; }

// Tokens found in a large share of URLs: a rule filed under one is looked
// at for many requests, so any other token, or the rule's `domain=` sites,
// is preferred.
constexpr std::string_view kCommonUrlTokens[] = {
    "http",       "https",        "www",     "com",      "net",      "org",     "io",      "co",     "uk",
    "de",         "fr",           "jp",      "ru",       "br",       "au",      "es",      "it",     "nl",
    "pl",         "in",           "ca",      "js",       "css",      "html",    "htm",     "php",    "json",
    "xml",        "png",          "jpg",     "jpeg",     "gif",      "svg",     "webp",    "ico",    "woff",
    "woff2",      "ttf",          "mp4",     "static",   "assets",   "asset",   "images",  "image",  "img",
    "media",      "cdn",          "api",     "v1",       "v2",       "v3",      "id",      "en",     "lang",
    "min",        "wp",           "content", "uploads",  "includes", "themes",  "plugins", "dist",   "build",
    "lib",        "libs",         "public",  "files",    "file",     "data",    "embed",   "video",  "videos",
    "player",     "fonts",        "font",    "style",    "styles",   "scripts", "script",  "main",   "app",
    "index",      "default",      "common",  "core",     "ajax",     "www2",    "mobile",  "amp",    "utm_source",
    "utm_medium", "utm_campaign", "ref",     "page",     "type",     "format",  "size",    "width",  "height",
    "cb",         "ts",           "rnd",     "callback", "version",  "ver",     "search",  "query",  "user",
    "users",      "thumb",        "thumbs",  "photo",    "photos",   "pic",     "pics",    "upload", "resources",
    "res",        "release",
};

// Tokens of fewer than two characters count as common too, as they are in the table's spirit: too
// short to tell URLs apart.
bool is_common_url_token(std::string_view t) {
    static const std::unordered_set<std::string_view> common(std::begin(kCommonUrlTokens), std::end(kCommonUrlTokens));
    return t.size() < 2 || common.contains(t);
}

// The start of a token after another, as a pair names it: any URL token
// beginning so meets it, so it is common when a common token begins so.
bool is_common_follower(std::string_view start) {
    // Built on the first call. The views point into the constant table above, so they stay valid
    // for the whole run of the program.
    static const std::unordered_set<std::string_view> starts = [] {
        std::unordered_set<std::string_view> s;
        for (std::string_view t : kCommonUrlTokens)
            if (t.size() >= kFollowerBytes) s.insert(t.substr(0, kFollowerBytes));
        return s;
    }();
    return is_common_url_token(start) || (start.size() == kFollowerBytes && starts.contains(start));
}

// ASCII letters only: a selector name that starts with any other byte has an identifier length of
// 0 and is filed as unkeyed.
bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9') || c == '-'; }

// Length of a CSS identifier at the start of `s` written without escapes, or 0.
std::size_t ident_length(std::string_view s) {
    // One leading hyphen is allowed if a letter, an underscore or a second hyphen follows: "-ad"
    // gives 3 and "--x" gives 3, but "-1" gives 0. A backslash ends the count, so "ad\:x" gives 2
    // and the caller must look at what comes next.
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    if (i >= s.size() || !(is_ident_start(s[i]) || s[i] == '-')) return 0;
    while (i < s.size() && is_ident_char(s[i])) ++i;
    return i;
}

// Holds the scratch state of one build. run() moves its entry lists away as it goes, so a Builder
// serves for a single run.
class Builder {
public:
    Builder(const FilterSetData& set, BuiltArrays& out, RuleTexts& texts) : set_(set), a_(out), t_(texts) {}

    // The order of steps matters: every network rule must be placed before the pending ones are
    // filed, since their scores use counts over the whole set, and the maps can be built only
    // after that. build_cosmetic() has to come before the summary values because it fills the list
    // of unkeyed selectors.
    void run() {
        a_ = BuiltArrays{};
        t_ = RuleTexts{};
        if (set_.keep_texts) t_.texts = set_.texts;
        for (const auto& r : set_.network) place_network_rule(r);
        file_pending_rules();
        // A plain host needs no rule record: its key alone says all there is, so the value is a
        // dummy 0 and no id list is passed.
        Entries plain;
        plain.reserve(set_.plain_hosts.size());
        for (auto [key, text] : set_.plain_hosts) {
            plain.emplace_back(key, 0);
            if (text != kNone) t_.plain_host_text.emplace(key, text);
        }
        build_map(std::move(plain), a_.plain_hosts, nullptr);
        std::array<IndexArrays<Vec>*, kIndexCount> out{&a_.important, &a_.block, &a_.exception, &a_.page_exception,
                                                       &a_.cosmetic_exception};
        for (std::size_t i = 0; i < kIndexCount; ++i) {
            build_map(std::move(index_[i].hosts), out[i]->hosts, &a_.ids);
            build_map(std::move(index_[i].tokens), out[i]->tokens, &a_.ids);
            build_map(std::move(index_[i].pairs), out[i]->pairs, &a_.ids);
        }
        build_cosmetic();
        // Slots not set below keep the value for "none".
        a_.meta.assign(kMetaCount, kNone);
        a_.meta[kMetaRegexCount] = regex_count_;
        a_.meta[kMetaImportantFallback] = put_id_list(a_.ids, index_[kImportantIx].fallback);
        a_.meta[kMetaBlockFallback] = put_id_list(a_.ids, index_[kBlockIx].fallback);
        a_.meta[kMetaExceptionFallback] = put_id_list(a_.ids, index_[kExceptionIx].fallback);
        a_.meta[kMetaPageFallback] = put_id_list(a_.ids, index_[kPageIx].fallback);
        a_.meta[kMetaCosmeticExceptionFallback] = put_id_list(a_.ids, index_[kCosmeticExceptionIx].fallback);
        a_.meta[kMetaGenericUnkeyed] = put_id_list(a_.cosmetic_ids, unkeyed_);
    }

private:
    std::uint32_t put_string(const std::string& s) {
        // The offset is where the string would start if it is new; a string seen before gives the
        // offset of its first copy. No terminator is written, so whoever keeps the offset must
        // keep the length as well.
        auto [it, added] = strings_.try_emplace(s, static_cast<std::uint32_t>(a_.strings.size()));
        if (added) a_.strings.insert(a_.strings.end(), s.begin(), s.end());
        return it->second;
    }

    // Returns the offset of a list of included and excluded sites, or kNone when the rule names
    // neither. Sorting and removing duplicates first lets rules that name the same sites in
    // another order share one list.
    std::uint32_t put_domains(std::vector<std::uint64_t> include, std::vector<std::uint64_t> exclude) {
        if (include.empty() && exclude.empty()) return kNone;
        std::sort(include.begin(), include.end());
        include.erase(std::unique(include.begin(), include.end()), include.end());
        std::sort(exclude.begin(), exclude.end());
        exclude.erase(std::unique(exclude.begin(), exclude.end()), exclude.end());
        std::vector<std::uint64_t> entry;
        // The head word holds the number of included keys in its upper half and of excluded keys
        // in its lower half. Two included and one excluded give 0x0000000200000001, followed by
        // three keys: four words in all. The counts are taken after duplicates are gone, so they
        // match what follows.
        entry.push_back(std::uint64_t{include.size()} << 32 | exclude.size());
        entry.insert(entry.end(), include.begin(), include.end());
        entry.insert(entry.end(), exclude.begin(), exclude.end());
        auto [it, added] = domains_.try_emplace(entry, static_cast<std::uint32_t>(a_.domains.size()));
        if (added) a_.domains.insert(a_.domains.end(), entry.begin(), entry.end());
        return it->second;
    }

    // Stores a rule and returns its id. Without a text, an equal rule already stored is used
    // again, and a regex then shares its slot too. A rule with a text gets a record of its own, so
    // that the text of each rule can be told apart.
    std::uint32_t put_rule(std::uint32_t mask, const std::string& pattern, std::uint32_t domains, std::uint32_t text) {
        auto key = std::make_tuple(mask, pattern, domains);
        if (text == kNone) {
            if (auto it = rules_.find(key); it != rules_.end()) return it->second;
        }
        NetRule r{mask, put_string(pattern), static_cast<std::uint16_t>(pattern.size()), kNoRegex, domains};
        if (mask & bits::kRegex) r.regex_slot = static_cast<std::uint16_t>(regex_count_++);
        auto id = static_cast<std::uint32_t>(a_.rules.size());
        a_.rules.push_back(r);
        rules_.emplace(key, id);
        // Pushed in step with the rule, so a rule's id is also the position of its text.
        if (set_.keep_texts) t_.rule_text.push_back(text);
        return id;
    }

    // Stores one rule and either files it under its host or leaves it pending with its tokens. The
    // mask is passed apart from the rule because one parsed rule can be placed several times with
    // different masks.
    void place(const StoredNetworkRule& r, std::uint32_t mask, IndexId index) {
        std::string pattern = r.pattern;
        // After a host the URL always has a separator or its end.
        if ((mask & bits::kHostRest) && pattern == "^" && !(mask & bits::kRightAnchor)) pattern.clear();
        std::uint32_t domains = put_domains(r.include, r.exclude);
        std::uint32_t id = put_rule(mask, pattern, domains, set_.keep_texts ? r.text : kNone);
        // The host lives only in the map key, not in the rule record. When texts are not kept, two
        // host rules with equal options, sites and remaining pattern therefore share one record
        // and differ just in their entries here. They return before the counting below, so their
        // patterns do not affect token scores.
        if (mask & bits::kHostRest) {
            index_[index].hosts.emplace_back(r.host_key, id);
            return;
        }
        Pending p{id, index, {}, {}, {}};
        if (mask & bits::kRegex) {
            regex_tokens(pattern, p.tokens);
        } else {
            pattern_tokens(pattern, mask, p.tokens, takes_pairs(index) ? &pairs_ : nullptr);
            for (const auto& [first, second] : pairs_)
                p.pairs.push_back({token_pair_key(token_key(first), follower_word(token_start(second))),
                                   is_common_url_token(first) && is_common_follower(second)});
        }
        // With duplicates removed, a token that occurs twice in a pattern counts once, so the
        // counts are numbers of rules. The sorted order also makes ties in the later choice come
        // out the same way each time.
        std::sort(p.tokens.begin(), p.tokens.end());
        p.tokens.erase(std::unique(p.tokens.begin(), p.tokens.end()), p.tokens.end());
        for (const auto& t : p.tokens) ++token_counts_[t];
        std::sort(p.pairs.begin(), p.pairs.end());
        p.pairs.erase(std::unique(p.pairs.begin(), p.pairs.end()), p.pairs.end());
        for (const auto& pair : p.pairs) ++pair_counts_[pair.key];
        p.includes = r.include;
        pending_.push_back(std::move(p));
    }

    void place_network_rule(const StoredNetworkRule& r) {
        // The record keeps the pattern length in 16 bits, so a longer pattern would be cut short;
        // such a rule is left out.
        if (r.pattern.size() > 0xffff || regex_count_ >= kNoRegex) return;
        std::uint32_t m = r.mask;
        // A hide exception is matched against the page, whatever its types.
        if (m & (bits::kGenericHide | bits::kElemHide))
            return place(r, m | bits::kTypeMask | bits::kFirstParty | bits::kThirdParty, kCosmeticExceptionIx);
        if (!(m & bits::kException)) return place(r, m, (m & bits::kImportant) ? kImportantIx : kBlockIx);
        if (!(m & bits::kDocumentException)) return place(r, m, kExceptionIx);
        // A page-wide exception is matched against the page, whatever the request.
        std::uint32_t page = m | bits::kTypeMask | bits::kFirstParty | bits::kThirdParty;
        // A page-wide exception is placed twice with every type and party set: once to switch off
        // blocking on the page, and once, with the hiding bit added, to switch off its hiding.
        place(r, page, kPageIx);
        place(r, page | bits::kElemHide, kCosmeticExceptionIx);
        // Other types named beside the document still need an ordinary exception. With document
        // and script set, script is left and a third copy is placed for it; with document alone
        // nothing is left and there are just two.
        std::uint32_t other_types = m & bits::kTypeMask & ~bits::kDocumentType;
        if (other_types) place(r, (m & ~bits::kTypeMask & ~bits::kDocumentException) | other_types, kExceptionIx);
    }

    // Added to the count of a token common in URLs, so that it loses to an uncommon one: a common
    // token in 3 rules scores 1003, an uncommon one in 40 scores 40.
    static constexpr std::size_t kCommonPenalty = 1000;

    std::size_t token_score(const std::string& t) const {
        std::size_t score = token_counts_.at(t);
        if (is_common_url_token(t)) score += kCommonPenalty;
        return score;
    }

    // A pair is as rare as the rules that have it, and common in URLs only
    // when both its parts are.
    std::size_t pair_score(const PairKey& pair) const {
        return pair_counts_.at(pair.key) + (pair.common ? kCommonPenalty : 0);
    }

    // Picks a key for each pending rule by the lowest score. A token pair is taken when it beats
    // the best single token, then the token itself, then the rule's included sites, and the
    // fallback when nothing else is left.
    void file_pending_rules() {
        for (const auto& p : pending_) {
            const std::string* best = nullptr;
            for (const auto& t : p.tokens) {
                if (!best) {
                    best = &t;
                    continue;
                }
                std::size_t a = token_score(t), b = token_score(*best);
                // On equal scores the longer token wins, as fewer URLs are likely to hold it.
                if (a < b || (a == b && t.size() > best->size())) best = &t;
            }
            const PairKey* best_pair = nullptr;
            for (const auto& pair : p.pairs)
                if (!best_pair || pair_score(pair) < pair_score(*best_pair)) best_pair = &pair;
            IndexEntries& ix = index_[p.index];
            // When even the rarest token is shared by many rules, every URL
            // with it would test them all; two tokens in a row narrow that.
            std::size_t single = best ? token_score(*best) : kCommonPenalty;
            // The pair must be strictly better. A common token in 500 rules scores 1500, so a pair
            // in 20 of them wins even if it is common too, at 1020. For a rule with no token the
            // limit is 1000, which only a pair that is not common can beat.
            if (best_pair && pair_score(*best_pair) < single) {
                ix.pairs.emplace_back(best_pair->key, p.rule);
                continue;
            }
            // A rule for named sites is better looked at on those sites than
            // on every URL with a common token.
            if (best && !p.includes.empty() && token_score(*best) >= kCommonPenalty) best = nullptr;
            if (best) {
                ix.tokens.emplace_back(token_key(*best), p.rule);
            } else if (!p.includes.empty()) {
                // One entry for each included site, so the rule is found whichever of them the
                // request comes from. The salt keeps these keys apart from those of URL tokens,
                // which share the map.
                for (auto key : p.includes) ix.tokens.emplace_back(key ^ kDomainIndexSalt, p.rule);
            } else {
                ix.fallback.push_back(p.rule);
            }
        }
    }

    // The id stands for a selector together with its excluded sites. An exception is stored with
    // no excluded sites, so it has the same id as a hide rule for that selector without any; a
    // hide rule with excluded sites gets another id but shares the string.
    std::uint32_t put_cosmetic(const std::string& selector, std::uint32_t excluded) {
        auto key = std::make_pair(selector, excluded);
        auto [it, added] = cosmetic_ids_.try_emplace(key, static_cast<std::uint32_t>(a_.cosmetic.size()));
        if (added)
            a_.cosmetic.push_back(
                CosmeticRule{put_string(selector), static_cast<std::uint32_t>(selector.size()), excluded});
        return it->second;
    }

    // Files a generic selector by the class or id that an element must have for it to match. ".ad"
    // is a bare name and needs only its key; ".ad > img" is kept in full under "ad"; anything else
    // goes to the unkeyed selectors.
    void add_generic_hide(const std::string& s) {
        if ((s[0] == '.' || s[0] == '#')) {
            std::string_view rest = std::string_view(s).substr(1);
            std::size_t n = ident_length(rest);
            bool is_class = s[0] == '.';
            if (n != 0 && n == rest.size()) {
                simple_[is_class].emplace_back(name_key(rest), 0);
                return;
            }
            static constexpr std::string_view kEnds = " >+~.#[:";
            // The character after the name must be one that ends it, which an escape does not. A
            // comma anywhere rules out a key: in ".ad > img, .box" the second part matches without
            // the class "ad", so a lookup by that name would miss it.
            if (n != 0 && kEnds.find(rest[n]) != std::string_view::npos && s.find(',') == std::string::npos) {
                keyed_[is_class].emplace_back(name_key(rest.substr(0, n)), put_cosmetic(s, kNone));
                return;
            }
        }
        unkeyed_set_.insert(put_cosmetic(s, kNone));
    }

    void build_cosmetic() {
        // Collected in a pass of their own because an exception may come after the rule it
        // cancels. They drop generic hide rules during the build; rules for named sites with the
        // same selector are still filed.
        std::set<std::string> generic_exceptions;
        for (const auto& r : set_.cosmetic)
            if (r.kind == CosmeticFilter::exception && r.include.empty()) generic_exceptions.insert(r.selector);
        Entries hide, exception, procedural, procedural_exception;
        for (const auto& r : set_.cosmetic) {
            bool specific = !r.include.empty();
            switch (r.kind) {
                case CosmeticFilter::hide:
                    if (specific) {
                        // The included sites become map keys, so only the excluded ones are stored
                        // with the selector.
                        std::uint32_t id = put_cosmetic(r.selector, put_domains({}, r.exclude));
                        for (auto k : r.include) hide.emplace_back(k, id);
                    } else if (!generic_exceptions.contains(r.selector)) {
                        add_generic_hide(r.selector);
                        // "~site##x": generic, except on the named sites.
                        for (auto k : r.exclude) exception.emplace_back(k, put_cosmetic(r.selector, kNone));
                    }
                    break;
                case CosmeticFilter::exception:
                    for (auto k : r.include) exception.emplace_back(k, put_cosmetic(r.selector, kNone));
                    break;
                case CosmeticFilter::procedural: {
                    std::uint32_t id = put_cosmetic(r.selector, put_domains({}, r.exclude));
                    for (auto k : r.include) procedural.emplace_back(k, id);
                    break;
                }
                case CosmeticFilter::procedural_exception:
                    for (auto k : r.include) procedural_exception.emplace_back(k, put_cosmetic(r.selector, kNone));
                    break;
            }
        }
        build_map(std::move(simple_[1]), a_.simple_classes, nullptr);
        build_map(std::move(simple_[0]), a_.simple_ids, nullptr);
        build_map(std::move(keyed_[1]), a_.keyed_classes, &a_.cosmetic_ids);
        build_map(std::move(keyed_[0]), a_.keyed_ids, &a_.cosmetic_ids);
        build_map(std::move(hide), a_.specific_hide, &a_.cosmetic_ids);
        build_map(std::move(exception), a_.specific_exception, &a_.cosmetic_ids);
        build_map(std::move(procedural), a_.specific_procedural, &a_.cosmetic_ids);
        build_map(std::move(procedural_exception), a_.specific_procedural_exception, &a_.cosmetic_ids);
        // Taken from an ordered set, so the ids are ascending and each appears once, even if a
        // selector was listed twice.
        unkeyed_.assign(unkeyed_set_.begin(), unkeyed_set_.end());
    }

    const FilterSetData& set_;
    BuiltArrays& a_;
    RuleTexts& t_;
    // These four tables map content to the offset or id where it was first stored. Their values
    // stay right only as long as the output arrays are appended to and never reordered.
    std::unordered_map<std::string, std::uint32_t> strings_;
    std::map<std::vector<std::uint64_t>, std::uint32_t> domains_;
    std::map<std::tuple<std::uint32_t, std::string, std::uint32_t>, std::uint32_t> rules_;
    std::map<std::pair<std::string, std::uint32_t>, std::uint32_t> cosmetic_ids_;
    std::unordered_map<std::string, std::size_t> token_counts_;
    std::unordered_map<std::uint64_t, std::size_t> pair_counts_;
    TokenPairs pairs_;  // scratch for one pattern
    std::vector<Pending> pending_;
    std::array<IndexEntries, kIndexCount> index_;
    std::uint32_t regex_count_ = 0;
    std::array<Entries, 2> simple_, keyed_;  // [0] ids, [1] classes
    std::set<std::uint32_t> unkeyed_set_;
    std::vector<std::uint32_t> unkeyed_;
};

}  // namespace

// Whatever the two outputs held before is discarded; the set is only read.
void build_arrays(const FilterSetData& set, BuiltArrays& out, RuleTexts& texts) { Builder(set, out, texts).run(); }

}  // namespace pellix::adblock::detail
