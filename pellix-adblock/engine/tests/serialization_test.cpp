// The byte format: round trips keep every answer; damaged bytes fail to
// load and leave the engine as it was.
#include <cstring>
#include <functional>
#include <random>

#include "builder.hpp"
#include "format.hpp"
#include "support.hpp"

namespace pellix::adblock {
namespace serialization_test {
namespace {

using testing::blocks;
using testing::engine_of;

// Turns one small list of network and cosmetic rules into bytes and back, and checks the loaded
// engine from three sides. The first test compares a built engine with its reloaded copy, through
// a fixed set of requests and pages. The second damages finished bytes and offers them to an
// engine that already holds another rule. The third goes below Engine: it breaks single fields in
// the built arrays before they are written, so the fault lies in the content and not in the bytes
// around it.
constexpr const char* kList = R"(||ads.example.com^
||tracker.net^$third-party
/banner/*/img^$image
/\/ads\/[0-9]+\//
@@||ads.example.com/ok/
$script,domain=shop.example
||force.com^$important
@@||force.com^
@@||trusted.org^$document
##.ad-banner
example.com##.site-ad
example.com#?#.card:has-text(Ad)
other.com#@#.ad-banner
)";

struct Probe {
    const char* url;
    const char* source;
    const char* type;
};

// The rows are chosen against kList. For example, the two tracker.net rows differ only in their
// source, so the $third-party rule sees one request from another site and one from its own. The
// clean.com row has no rule written for it.
constexpr Probe kProbes[] = {
    {"https://ads.example.com/x.js", "https://page.example/", "script"},
    {"https://ads.example.com/ok/x.js", "https://page.example/", "script"},
    {"https://tracker.net/p", "https://page.example/", "image"},
    {"https://tracker.net/p", "https://tracker.net/", "image"},
    {"https://x.com/banner/1/img/", "https://page.example/", "image"},
    {"https://x.com/ads/12/", "https://page.example/", "script"},
    {"https://cdn.x.com/a.js", "https://shop.example/", "script"},
    {"https://force.com/a.js", "https://page.example/", "script"},
    {"https://ads.example.com/x.js", "https://trusted.org/", "script"},
    {"https://clean.com/", "https://page.example/", "script"},
};

// The engines are compared only with each other, so a rule that both ignore goes unnoticed here; a
// caller that needs a definite answer must check it separately.
void expect_same_answers(const Engine& a, const Engine& b) {
    for (const auto& p : kProbes) {
        EXPECT_EQ(blocks(a, p.url, p.source, p.type), blocks(b, p.url, p.source, p.type)) << p.url;
    }
    // example.com has its own hiding and procedural rules, other.com has an exception to the
    // generic .ad-banner rule, and trusted.org has the $document exception.
    for (const char* page : {"https://example.com/", "https://other.com/", "https://trusted.org/"}) {
        CosmeticResources x = a.url_cosmetic_resources(page), y = b.url_cosmetic_resources(page);
        EXPECT_EQ(x.hide_selectors, y.hide_selectors) << page;
        EXPECT_EQ(x.exceptions, y.exceptions) << page;
        EXPECT_EQ(x.procedural, y.procedural) << page;
        EXPECT_EQ(x.generichide, y.generichide) << page;
    }
    std::vector<std::string> classes{"ad-banner"};
    EXPECT_EQ(a.hidden_class_id_selectors(classes, {}, {}), b.hidden_class_id_selectors(classes, {}, {}));
}

TEST(Serialization, RoundTripKeepsEveryAnswer) {
    Engine built = engine_of(kList);
    std::vector<std::uint8_t> bytes = built.serialize();
    Engine loaded;
    ASSERT_TRUE(loaded.deserialize(bytes));
    expect_same_answers(built, loaded);
    // Two engines that block nothing would also agree, so one real block is pinned down.
    EXPECT_TRUE(blocks(loaded, "https://ads.example.com/x.js"));
    // Writing the loaded engine again must give identical bytes, so the output may not depend on
    // whether the engine was built or loaded.
    EXPECT_EQ(loaded.serialize(), bytes);

    Engine empty;
    Engine empty_loaded;
    // An engine without rules must still produce bytes that load.
    ASSERT_TRUE(empty_loaded.deserialize(empty.serialize()));
    EXPECT_FALSE(blocks(empty_loaded, "https://ads.example.com/x.js"));
}

TEST(Serialization, DamagedBytesFailAndLeaveTheEngineAlone) {
    std::vector<std::uint8_t> good = engine_of(kList).serialize();
    Engine target = engine_of("||kept.com^");
    // Returns true when loading failed. All cases share one target, and its own rule is tested
    // after each attempt, so a partial load shows up at the input that caused it.
    auto refused = [&](const std::vector<std::uint8_t>& bytes) {
        bool loaded = target.deserialize(bytes);
        EXPECT_TRUE(blocks(target, "https://kept.com/"));  // unchanged on failure
        return !loaded;
    };

    // Tries each length from 0 to 64, then every seventh (71, 78 and so on), which covers the
    // start closely and keeps the run short. The full length is never reached.
    for (std::size_t n = 0; n < good.size(); n += (n < 64 ? 1 : 7)) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_TRUE(refused(cut)) << "truncated to " << n;
    }
    auto longer = good;
    longer.push_back(0);
    EXPECT_TRUE(refused(longer));
    for (std::size_t i = 0; i < good.size(); i += 3) {
        auto flipped = good;
        // XOR with a nonzero mask always changes the byte, so no flipped copy can equal the good
        // one.
        flipped[i] ^= 0x20;
        EXPECT_TRUE(refused(flipped)) << "byte " << i;
    }
    auto other_version = good;
    other_version[8] += 1;
    EXPECT_TRUE(refused(other_version));
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        std::vector<std::uint8_t> noise(rng() % 512);
        for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
        // Noise with the real first 8 bytes cannot be refused for those alone; shorter noise stays
        // fully random.
        if (noise.size() >= 8) std::memcpy(noise.data(), good.data(), 8);
        EXPECT_TRUE(refused(noise));
    }
}

// Bytes with a correct checksum but references out of bounds: the
// structural checks alone must refuse them.
TEST(Serialization, RefusesOutOfBoundsReferences) {
    FilterSet set;
    set.add_filter_list(kList, FilterFormat::standard);
    using Arrays = detail::BuiltArrays;
    std::vector<std::pair<const char*, std::function<void(Arrays&)>>> damage = {
        {"pattern past the strings",
         [](Arrays& a) {
             // Offset size() with length 1 reaches exactly one byte past the end, the smallest
             // overrun.
             a.rules[0].pattern_off = static_cast<std::uint32_t>(a.strings.size());
             a.rules[0].pattern_len = 1;
         }},
        {"domains past the pool", [](Arrays& a) { a.rules[0].domains = static_cast<std::uint32_t>(a.domains.size()); }},
        {"domain counts too large", [](Arrays& a) { a.domains[0] = std::uint64_t{1000} << 32; }},
        {"unknown option bit", [](Arrays& a) { a.rules[0].mask |= 1u << 30; }},
        {"regex slot out of range",
         [](Arrays& a) {
             for (auto& r : a.rules)
                 if (r.mask & detail::bits::kRegex) r.regex_slot = 7;
         }},
        {"single id out of range", [](Arrays& a) { a.block.hosts.values[0] = detail::kSingle | 100000; }},
        {"id list past the pool",
         [](Arrays& a) { a.meta[detail::kMetaBlockFallback] = static_cast<std::uint32_t>(a.ids.size()); }},
        {"directory out of order", [](Arrays& a) { a.plain_hosts.dir[1] = 1000; }},
        {"directory of the wrong size", [](Arrays& a) { a.plain_hosts.dir.push_back(0); }},
        {"filter not a power of two", [](Arrays& a) { a.plain_hosts.filter.resize(3); }},
        {"values missing", [](Arrays& a) { a.block.hosts.values.clear(); }},
        {"selector past the strings",
         [](Arrays& a) { a.cosmetic[0].selector_off = static_cast<std::uint32_t>(a.strings.size()) + 1; }},
        {"meta missing", [](Arrays& a) { a.meta.pop_back(); }},
    };
    // The arrays are rebuilt for each case so that damage does not add up. Loading them undamaged
    // first shows that the later refusal comes from the one change.
    for (auto& [what, apply] : damage) {
        Arrays arrays;
        detail::RuleTexts texts;
        detail::build_arrays(set.data(), arrays, texts);
        ASSERT_TRUE(detail::load_engine(detail::write_engine(arrays))) << what;
        apply(arrays);
        EXPECT_FALSE(detail::load_engine(detail::write_engine(arrays))) << what;
    }
}

}  // namespace
}  // namespace serialization_test
}  // namespace pellix::adblock
