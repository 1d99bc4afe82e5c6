/*
 * Pins how a stored user agent id and a custom text become an outcome: a preset id gives that
 * preset's exact string, "engine" leaves the choice to the engine, and "custom" uses the trimmed
 * text. Other ids count as unset.
 */
#include <gtest/gtest.h>

#include "pellix/model/user_agent.hpp"

namespace user_agent_test {
namespace {

using pellix::UserAgentOutcome;
using Kind = UserAgentOutcome::Kind;

TEST(UserAgent, PresetsGiveTheirExactStrings) {
    const auto table = pellix::addr_user_agent_preset_table();
    const std::size_t lengths[] = {135, 111, 68, 117, 111, 80};
    const char* ids[] = {"safari-iphone", "chrome-android", "firefox-android",
                         "safari-mac",    "chrome-windows", "firefox-windows"};
    // Ends the test on a wrong table size, since the loop below indexes both arrays by the table's
    // own size.
    ASSERT_EQ(table.size(), 6u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].id, ids[i]);
        EXPECT_EQ(table[i].user_agent.size(), lengths[i]) << ids[i];
        const UserAgentOutcome outcome = pellix::addr_user_agent_presets(ids[i], "ignored");
        EXPECT_EQ(outcome, (UserAgentOutcome{Kind::Text, std::string(table[i].user_agent)}));
    }
    EXPECT_EQ(table[2].user_agent, "Mozilla/5.0 (Android 15; Mobile; rv:144.0) Gecko/144.0 Firefox/144.0");
    EXPECT_EQ(table[3].display_name, "Safari (Mac)");
}

TEST(UserAgent, EngineCustomAndUnset) {
    EXPECT_EQ(pellix::addr_user_agent_presets("engine", "  My Agent ").kind, Kind::Engine);
    // The no-break space is trimmed like the plain ones, while the space inside the text stays.
    EXPECT_EQ(pellix::addr_user_agent_presets("custom", " \u00a0My Agent/1.0  "),
              (UserAgentOutcome{Kind::Text, "My Agent/1.0"}));
    EXPECT_EQ(pellix::addr_user_agent_presets("custom", "").kind, Kind::Unset);
    EXPECT_EQ(pellix::addr_user_agent_presets("custom", " \t ").kind, Kind::Unset);
    // Ids match exactly, so a capital letter or a leading space is enough to miss.
    for (const char* id : {"default", "", "Safari-iPhone", " engine"}) {
        EXPECT_EQ(pellix::addr_user_agent_presets(id, "x").kind, Kind::Unset) << id;
    }
}

}  // namespace
}  // namespace user_agent_test
