/*
 * Pins down the flat text form in which a presentation request's buttons and file filters are
 * handed on, and the typed answer rebuilt from a kind number, an index and a text. Labels and
 * filter records are joined with U+001F and roles with commas, and the tests compare the exact
 * strings. A request that lacks buttons or filters gives an empty string for them. The tests share
 * no state, so their order is free.
 */
#include <gtest/gtest.h>

#include "vuro/spec/presentation.hpp"

namespace vuro {
namespace presentation_test {
namespace {

using P = PresentSpec;

TEST(Presentation, DialogLabelsAndRoles) {
    const PresentSpec dialog{P::Dialog{"Title", {{"OK", 0}, {"Cancel", 1}, {"Later", 2}}, "msg"}};
    EXPECT_EQ(spec_present_button_labels(dialog),
              "OK\x1f"
              "Cancel\x1f"
              "Later");
    // Roles follow the order of the labels, so the two lists must be split and paired by position.
    EXPECT_EQ(spec_present_button_roles(dialog), "0,1,2");
    EXPECT_EQ(spec_present_filters(dialog), "");
    const PresentSpec empty{P::Dialog{"Alert", {}, std::nullopt}};
    EXPECT_EQ(spec_present_button_labels(empty), "");
    EXPECT_EQ(spec_present_button_roles(empty), "");
    const PresentSpec wide{P::Dialog{"t", {{"A", 200}}, std::nullopt}};
    // 200 must come out as its decimal value; read as a signed 8-bit number it would be -56.
    EXPECT_EQ(spec_present_button_roles(wide), "200");
}

TEST(Presentation, PromptAlwaysHasTwoButtons) {
    const PresentSpec prompt{P::Prompt{"Rename", "m", "old", "name", "Rename", "Cancel"}};
    EXPECT_EQ(spec_present_button_labels(prompt),
              "Rename\x1f"
              "Cancel");
    EXPECT_EQ(spec_present_button_roles(prompt), "0,1");
    const PresentSpec defaults{P::Prompt{"t", std::nullopt, "", "", "", ""}};
    // Empty texts still leave the separator in place, so splitting the result yields two buttons.
    EXPECT_EQ(spec_present_button_labels(defaults), "\x1f");
}

TEST(Presentation, Filters) {
    const std::vector<FileFilter> filters = {{"Images", {"png", "jpg"}}, {"All", {"*"}}, {"None", {}}};
    // Name and extensions are parted by a bar, and the bar stays when there are no extensions, as
    // in "None|".
    EXPECT_EQ(spec_present_filters({P::FileOpen{"Open", filters, true}}),
              "Images|png,jpg\x1f"
              "All|*\x1f"
              "None|");
    // The dot in ".txt" is passed through as given.
    EXPECT_EQ(spec_present_filters({P::FileSave{"Save", "a.txt", "", {{"Text", {".txt"}}}}}), "Text|.txt");
    EXPECT_EQ(spec_present_filters({P::FileOpen{"Open", {}, false}}), "");
    const PresentSpec folder{P::FolderOpen{"Pick"}};
    EXPECT_EQ(spec_present_button_labels(folder), "");
    EXPECT_EQ(spec_present_button_roles(folder), "");
    EXPECT_EQ(spec_present_filters(folder), "");
}

TEST(Presentation, Answers) {
    using A = PresentAnswer;
    // Kind 1 reads the index and ignores the text; kind 2 does the opposite, so the 9 below has no
    // effect.
    EXPECT_EQ(std::get<A::Button>(spec_present_answer(1, 2, "ignored").value).index, 2u);
    EXPECT_EQ(std::get<A::Text>(spec_present_answer(2, 9, "new name").value).text, "new name");
    EXPECT_EQ(std::get<A::Text>(spec_present_answer(2, 0, "bad \xff").value).text, "bad \uFFFD");
    EXPECT_EQ(std::get<A::Text>(spec_present_answer(2, 0, nullptr).value).text, "");
    EXPECT_EQ(std::get<A::Paths>(spec_present_answer(3, 0,
                                                     "C:\\a.txt\x1f"
                                                     "C:\\b.txt")
                                     .value)
                  .paths,
              (std::vector<std::string>{"C:\\a.txt", "C:\\b.txt"}));
    // An empty text splits into one empty path rather than none, and two separators in a row below
    // give three paths.
    EXPECT_EQ(std::get<A::Paths>(spec_present_answer(3, 0, "").value).paths, (std::vector<std::string>{""}));
    EXPECT_EQ(std::get<A::Paths>(spec_present_answer(3, 0, "/a\x1f\x1f").value).paths,
              (std::vector<std::string>{"/a", "", ""}));
    for (std::int32_t kind : {0, 7, -1})
        EXPECT_TRUE(std::holds_alternative<A::Dismissed>(spec_present_answer(kind, 5, "x").value));
}

}  // namespace
}  // namespace presentation_test
}  // namespace vuro
