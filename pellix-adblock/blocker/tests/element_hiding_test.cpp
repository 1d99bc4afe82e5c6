// The browser's answers to the element-hiding script's messages.
#include <gtest/gtest.h>

#include "pellix/adblock/blocker/element_hiding.hpp"
#include "support.hpp"

namespace pellix {
namespace element_hiding_test {
namespace {

using testing::TempDir;

// Passes messages of the page script as JSON text to the answer function and compares the exact
// reply, where no value means that the page gets no answer. The set-up stores one list, compiles
// only the light level and gives two sites a level of their own. A page message yields the
// selectors specific to its address and whether generic hiding is off. An ids message yields the
// generic selectors that match the class names it carries.
class ElementHiding : public ::testing::Test {
protected:
    void SetUp() override {
        BlockerOptions options = adblock_blocker_options_default();
        options.cache_dir = dir.path();
        options.settings.sites.emplace("quiet.example", Level::off());
        options.settings.sites.emplace("later.example", Level::strong());  // never compiled
        blocker = adblock_blocker_new(std::move(options)).value();
        // The list has two selectors for news.example, two generic ones, an exception that takes
        // .sidebar-ad back on news.example, and one that turns generic hiding off on
        // plain.example. It must be on disk and have a hash before the compile below.
        ASSERT_TRUE(adblock_write_file_atomic(adblock_list_path(dir.path(), "easyprivacy"),
                                              "news.example##.promo\n"
                                              "news.example##.zeta\n"
                                              "##.banner\n"
                                              "##.sidebar-ad\n"
                                              "news.example#@#.sidebar-ad\n"
                                              "@@||plain.example^$generichide\n"));
        {
            const std::lock_guard lock(blocker->lists_lock);
            blocker->lists["easyprivacy"].content_hash = std::string(16, '1');
        }
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // light engine.
        ASSERT_EQ(testing::compile(blocker, Level::light()), std::nullopt);
    }

    std::optional<std::string> answer(std::string_view message) const {
        return adblock_element_hiding_answer(blocker, message);
    }

    TempDir dir;
    // Declared after dir, so this handle is released before the folder object is destroyed.
    Blocker blocker;
};

TEST_F(ElementHiding, PageMessages) {
    // The generic .banner is not part of a page answer; it is only found through an ids message.
    EXPECT_EQ(answer(R"({"v":1,"type":"page","url":"https://news.example/a"})"),
              R"({"generichide":false,"hide":[".promo",".zeta"]})");
    // An empty hide list is still answered here, because the script has to learn that generic
    // hiding is off.
    EXPECT_EQ(answer(R"({"type":"page","url":"https://plain.example/"})"), R"({"generichide":true,"hide":[]})");
    for (const std::string_view silent : {
             R"({"type":"page","url":"https://other.example/"})",               // nothing specific
             R"({"type":"page","url":"https://www.quiet.example/"})",           // level Off
             R"({"type":"page","url":"https://later.example/"})",               // no engine yet
             R"({"type":"page"})",                                              // no url
             R"({"type":"other","url":"https://news.example/"})",               // unknown type
             R"({"type":"page","type":"page","url":"https://news.example/"})",  // repeated field
             R"({"type":"page","url":"https://news.example/"} x)",              // trailing text
             "not json",
         }) {
        EXPECT_EQ(answer(silent), std::nullopt) << silent;
    }
}

TEST_F(ElementHiding, IdsMessages) {
    // The class x matches no rule and is left out; the others come back as selectors with their
    // dot.
    EXPECT_EQ(answer(R"({"type":"ids","url":"https://other.example/","classes":["banner","sidebar-ad","x"]})"),
              R"({"hide":[".banner",".sidebar-ad"]})");
    // The page's own exceptions are taken out.
    EXPECT_EQ(answer(R"({"type":"ids","url":"https://news.example/","classes":["banner","sidebar-ad"]})"),
              R"({"hide":[".banner"]})");
    // The last message holds a number where a name belongs, and the whole message goes unanswered.
    for (const std::string_view silent : {
             R"({"type":"ids","url":"https://plain.example/","classes":["banner"]})",  // generic hiding off
             R"({"type":"ids","url":"https://other.example/","classes":["nothing"]})",
             R"({"type":"ids","url":"https://other.example/"})",  // no lists: empty
             R"({"type":"ids","url":"https://other.example/","classes":[1]})",
         }) {
        EXPECT_EQ(answer(silent), std::nullopt) << silent;
    }
}

TEST_F(ElementHiding, OnlyTheFirst2000NamesAreRead) {
    const auto message = [](std::string_view first, std::string_view last) {
        std::string text = R"({"type":"ids","url":"https://other.example/","classes":[)";
        text.append(first);
        // Each filler brings its own comma, so last must be a real element for the text to stay
        // valid JSON. Silence then comes from the limit and not from a parse error.
        for (int i = 0; i < 2500; ++i) text.append("\"c").append(std::to_string(i)).append("\",");
        text.append(last).append("]}");
        return text;
    };
    // Here banner is name 2501, beyond the 2000 that are read; in the next case it is the first.
    EXPECT_EQ(answer(message("", "\"banner\"")), std::nullopt);
    EXPECT_EQ(answer(message("\"banner\",", "\"x\"")), R"({"hide":[".banner"]})");
}

TEST(ElementHidingSelectors, UnsafeSelectorsNeverReachThePage) {
    // A colon inside a quoted value and an escaped brace are accepted, since neither can end a
    // style rule.
    for (const std::string_view safe : {".ad", "div[id^=\"ad-\"] > a", "a[href*=\"x:y\"]", ".a\\7b"})
        EXPECT_TRUE(adblock_selector_is_safe(safe)) << safe;
    // Braces, semicolons, at-rules and comment marks could end the rule a selector is placed in,
    // or start another.
    for (const std::string_view unsafe : {".a{}", ".a}body{color:red", ".a;", "@import url(x)", ".a/*", ".a*/"})
        EXPECT_FALSE(adblock_selector_is_safe(unsafe)) << unsafe;
    EXPECT_TRUE(adblock_element_hiding_script().contains("\"vuroAdblock\""));
}

}  // namespace
}  // namespace element_hiding_test
}  // namespace pellix
