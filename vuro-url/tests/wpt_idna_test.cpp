// IDNA through the URL parser and the host setters, as the Standard's
// toascii.json and IdnaTestV2.json cases run them.
#include <cstdio>
#include <optional>
#include <set>
#include <string>

#include "fixture.hpp"
#include "vuro/url/idna.hpp"
#include "vuro/url/url.hpp"

namespace vuro::url {
namespace wpt_idna_test {
namespace {

// Empty when `new URL("https://" + input + "/x")` behaves as expected.
std::string check_url_constructor(const std::string& input, const nlohmann::json& output) {
    const auto url = Url::parse("https://" + input + "/x");
    if (output.is_null()) return url ? "parsed as " + std::string(url->href()) : "";
    if (!url) return "failed to parse";
    const std::string want = output.get<std::string>();
    if (url->host() != want || url->hostname() != want || url->pathname() != "/x" ||
        url->href() != "https://" + want + "/x") {
        return "got " + std::string(url->href());
    }
    return "";
}

// Empty when the host or hostname setter on https://x/x gives the expected host.
std::string check_setter(const std::string& input, const nlohmann::json& output, bool hostname) {
    auto url = Url::parse("https://x/x");
    if (hostname) {
        url->set_hostname(input);
    } else {
        url->set_host(input);
    }
    const std::string want = output.is_null() ? "x" : output.get<std::string>();
    if (url->host() != want || url->hostname() != want) return "setter gave " + std::string(url->href());
    return "";
}

TEST(WptToAscii, EveryCaseThroughParserSettersAndDomainToAscii) {
    const auto cases = test::load_fixture("toascii.json");
    int passed = 0;
    int total = 0;
    for (const auto& c : cases) {
        if (!c.is_object()) continue;
        ++total;
        const std::string input = c["input"].get<std::string>();
        const auto& output = c["output"];
        std::string diff = check_url_constructor(input, output);
        diff += check_setter(input, output, false);
        diff += check_setter(input, output, true);
        const auto ascii = domain_to_ascii(input);
        if (ascii.has_value() != !output.is_null() || (ascii && *ascii != output.get<std::string>())) {
            diff += " domain_to_ascii gave " + ascii.value_or("failure");
        }
        EXPECT_EQ(diff, "") << "input " << c["input"].dump();
        if (diff.empty()) ++passed;
    }
    EXPECT_EQ(total, 87);
    EXPECT_EQ(passed, total);
    std::printf("toascii.json: %d of %d cases pass\n", passed, total);
}

// Inputs with code points assigned after Unicode 15.0 (CJK extension J),
// which ICU 72 still reads as unassigned and so disallows.
const std::set<std::string>& newer_unicode_inputs() {
    static const std::set<std::string> inputs = {
        "\U00032931"
        "20.\u97F3.\uA866"
        "1.",
        "\U00032B9A"
        "9\uA369\u17D3.ss",
        "\U00032B9A"
        "9\uA369\u17D3.SS",
    };
    return inputs;
}

TEST(WptIdnaTestV2, EveryApplicableCaseThroughTheParser) {
    const auto cases = test::load_fixture("IdnaTestV2.json");
    int passed = 0;
    int total = 0;
    int skipped = 0;
    int newer_unicode = 0;
    for (const auto& c : cases) {
        if (!c.is_object()) continue;
        const std::string input = c["input"].get<std::string>();
        // The Standard's runner skips it: an empty host cannot go through new URL().
        if (input.empty()) {
            ++skipped;
            continue;
        }
        ++total;
        const std::string diff = check_url_constructor(input, c["output"]);
        if (newer_unicode_inputs().contains(input)) {
            EXPECT_NE(diff, "") << "now passes, remove from the list: " << c["input"].dump();
            ++newer_unicode;
            continue;
        }
        EXPECT_EQ(diff, "") << "input " << c["input"].dump() << " " << c.value("comment", "");
        if (diff.empty()) ++passed;
    }
    EXPECT_EQ(newer_unicode, 3);
    EXPECT_EQ(passed + newer_unicode, total);
    std::printf(
        "IdnaTestV2.json: %d of %d cases pass, %d fail (code points newer than ICU's Unicode), "
        "%d skipped (empty input)\n",
        passed, total, newer_unicode, skipped);
}

}  // namespace
}  // namespace wpt_idna_test
}  // namespace vuro::url
