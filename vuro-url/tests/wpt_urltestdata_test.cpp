// The URL Standard's own parser cases: every case must give the expected
// components, or fail where failure is expected.
#include <cstdio>
#include <optional>
#include <string>

#include "fixture.hpp"
#include "vuro/url/url.hpp"

namespace vuro::url {
namespace wpt_urltestdata_test {
namespace {

// Parses each fixture entry, against its base if it has one, and compares the outcome with the
// entry's own fields. A base that does not parse yields the same empty result as a bad input, so
// either satisfies a case that expects failure. Entries that are not objects are left out of the
// count.
std::optional<Url> parse_case(const nlohmann::json& c) {
    const std::string input = c["input"].get<std::string>();
    if (c["base"].is_null()) return Url::parse(input);
    const auto base = Url::parse(c["base"].get<std::string>());
    if (!base) return std::nullopt;
    return Url::parse(input, &*base);
}

TEST(WptUrlTestData, EveryCaseParsesAsExpected) {
    const auto cases = test::load_fixture("urltestdata.json");
    int passed = 0;
    int total = 0;
    for (const auto& c : cases) {
        if (!c.is_object()) continue;
        ++total;
        const std::string where = "input " + c["input"].dump() + " base " + c["base"].dump();
        const auto url = parse_case(c);
        if (c.contains("failure")) {
            // The message is evaluated only when the expectation fails, which is when `url` holds
            // a value to dereference.
            EXPECT_FALSE(url.has_value()) << where << " parsed as " << url->href();
            if (!url) ++passed;
            continue;
        }
        if (!url) {
            ADD_FAILURE() << where << " failed to parse";
            continue;
        }
        std::string diff = test::component_mismatches(*url, c);
        // A serialized URL must parse without a base and give the same text; otherwise the case
        // fails even if its components match.
        const auto again = Url::parse(url->href());
        if (!again || again->href() != url->href()) diff += " href does not parse back to itself;";
        EXPECT_EQ(diff, "") << where;
        if (diff.empty()) ++passed;
    }
    EXPECT_EQ(total, 891);
    EXPECT_EQ(passed, total);
    std::printf("urltestdata.json: %d of %d cases pass\n", passed, total);
}

}  // namespace
}  // namespace wpt_urltestdata_test
}  // namespace vuro::url
