// The URL Standard's setter cases, for every setter the URL type has.
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "fixture.hpp"
#include "vuro/url/url.hpp"

namespace vuro::url {
namespace wpt_setters_test {
namespace {

using Setter = std::function<void(Url&, std::string_view)>;

// Runs the setter fixture, whose groups are keyed by attribute name, through a table that maps
// each name to a call on `Url`. Each case parses its own starting URL, applies one setter and is
// judged by the components the URL has afterwards, so no case depends on another. The table is
// built on the first call and then shared.
const std::map<std::string, Setter>& setters() {
    static const std::map<std::string, Setter> table = {
        {"href", [](Url& u, std::string_view v) { u.set_href(v); }},
        {"protocol", [](Url& u, std::string_view v) { u.set_protocol(v); }},
        {"username", [](Url& u, std::string_view v) { u.set_username(v); }},
        {"password", [](Url& u, std::string_view v) { u.set_password(v); }},
        {"host", [](Url& u, std::string_view v) { u.set_host(v); }},
        {"hostname", [](Url& u, std::string_view v) { u.set_hostname(v); }},
        {"port", [](Url& u, std::string_view v) { u.set_port(v); }},
        {"pathname", [](Url& u, std::string_view v) { u.set_pathname(v); }},
        {"search", [](Url& u, std::string_view v) { u.set_search(v); }},
        {"hash", [](Url& u, std::string_view v) { u.set_hash(v); }},
    };
    return table;
}

TEST(WptSetters, EverySetterCaseGivesExpectedComponents) {
    const auto groups = test::load_fixture("setters_tests.json");
    int passed = 0;
    int total = 0;
    for (const auto& [attribute, cases] : groups.items()) {
        // This key names no setter, so the lookup below would miss and the fatal assertion would
        // end the test.
        if (attribute == "comment") continue;
        const auto setter = setters().find(attribute);
        ASSERT_NE(setter, setters().end()) << attribute;
        for (const auto& c : cases) {
            ++total;
            const std::string where = attribute + " = " + c["new_value"].dump() + " on " + c["href"].dump();
            auto url = Url::parse(c["href"].get<std::string>());
            if (!url) {
                ADD_FAILURE() << where << ": the starting URL does not parse";
                continue;
            }
            setter->second(*url, c["new_value"].get<std::string>());
            // Only components named in the case's "expected" object are compared.
            const std::string diff = test::component_mismatches(*url, c["expected"]);
            EXPECT_EQ(diff, "") << where;
            if (diff.empty()) ++passed;
        }
    }
    // The fixed count notices a fixture that lost or gained cases; an empty one would otherwise
    // pass with 0 of 0.
    EXPECT_EQ(total, 278);
    EXPECT_EQ(passed, total);
    std::printf("setters_tests.json: %d of %d cases pass\n", passed, total);
}

}  // namespace
}  // namespace wpt_setters_test
}  // namespace vuro::url
