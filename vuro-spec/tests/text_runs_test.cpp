/*
 * Covers the text side of labels: weight numbers and face names, parsing a font listing, checking
 * label runs and clamping a selection. A listing is a series of records closed or parted by
 * U+001E, with fields split by U+001F: the family name, then name, weight and italic mark for each
 * face. Run positions are byte offsets into UTF-8 text, whereas selection positions count
 * characters, so the two must not be mixed.
 */
#include <gtest/gtest.h>

#include "vuro/spec/font_weight.hpp"
#include "vuro/spec/label_run.hpp"
#include "vuro/spec/selection.hpp"

namespace vuro {
namespace text_runs_test {
namespace {

constexpr std::string_view RS = "\x1e";
constexpr std::string_view US = "\x1f";

// Fields joined with U+001F.
std::string record(std::initializer_list<std::string_view> fields) {
    std::string out;
    // A flag, not a test for empty output, decides about the separator; otherwise an empty first
    // field would lose the separator after it.
    bool first = true;
    for (std::string_view f : fields) {
        if (!first) out += US;
        out += f;
        first = false;
    }
    return out;
}

TEST(FontWeight, NumbersAndDefaultNames) {
    EXPECT_EQ(spec_font_weight_number(FontWeight::Bold), 700u);
    EXPECT_EQ(spec_font_weight_number(FontWeight::UltraLight), 100u);
    // A missing weight is reported as 0, which none of the checked weights uses.
    EXPECT_EQ(spec_font_weight_number(std::nullopt), 0u);
    EXPECT_EQ(spec_font_face_default_name(FontWeight::Bold, true), "Bold Italic");
    EXPECT_EQ(spec_font_face_default_name(FontWeight::UltraLight, false), "Ultra Light");
    EXPECT_EQ(spec_font_face_default_name(FontWeight::Black, false), "Black");
}

TEST(FontFamilies, DefaultFaceName) {
    // The empty face name is filled in from the weight and italic mark, here "Regular".
    const auto families = spec_font_families_parse(record({"Arial", "", "400", "0"}));
    ASSERT_EQ(families.size(), 1u);
    EXPECT_EQ(families[0], (FontFamilyInfo{"Arial", {{"Regular", false, FontWeight::Regular}}}));
}

TEST(FontFamilies, WeightTexts) {
    struct Case {
        std::string_view text;
        std::optional<FontWeight> weight;
    };
    // Weights go to the nearest hundred with halves upward: 149 gives UltraLight, 150 Thin, and
    // 650 Bold (700). Values beyond the ends are clamped, up to 65535; 65536 no longer reads as a
    // number. Spaces around it and one plus sign are accepted.
    const Case cases[] = {
        {"400", FontWeight::Regular},
        {"0", FontWeight::UltraLight},
        {"+650", FontWeight::Bold},
        {"150", FontWeight::Thin},
        {"149", FontWeight::UltraLight},
        {"950", FontWeight::Black},
        {" 65535 ", FontWeight::Black},
        {"70000", std::nullopt},
        {"65536", std::nullopt},
        {"-1", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"4OO", std::nullopt},
        {"++5", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto families = spec_font_families_parse(record({"F", "face", c.text, "0"}));
        ASSERT_EQ(families.size(), 1u);
        if (c.weight) {
            ASSERT_EQ(families[0].faces.size(), 1u) << c.text;
            EXPECT_EQ(families[0].faces[0].weight, *c.weight) << c.text;
        } else {
            // An unreadable weight drops the face but keeps its family.
            EXPECT_TRUE(families[0].faces.empty()) << c.text;
        }
    }
}

TEST(FontFamilies, RecordsFacesAndDuplicates) {
    // In the first record 449 rounds to 400, so "Other" repeats the upright Regular of "Book" and
    // is dropped. "X" goes as well, since either reading of "True" repeats a face already listed.
    // "dangling" lacks its third field. The record with a blank name yields no family, nor does
    // the separator at the end.
    const std::string listing = record({" Serif ", "Book", "420", "0", "Other", "449", "0", "It", "400", "true", "X",
                                        "400", "True", "Y", "700", "1", "dangling", "400"}) +
                                std::string(RS) + record({"Lonely"}) + std::string(RS) +
                                record({"  ", "a", "400", "0"}) + std::string(RS);
    const auto families = spec_font_families_parse(listing);
    ASSERT_EQ(families.size(), 2u);
    EXPECT_EQ(families[0].name, "Serif");
    EXPECT_EQ(families[0].faces, (std::vector<FontFace>{{"Book", false, FontWeight::Regular},
                                                        {"It", true, FontWeight::Regular},
                                                        {"Y", true, FontWeight::Bold}}));
    EXPECT_EQ(families[1], (FontFamilyInfo{"Lonely", {}}));
    EXPECT_TRUE(spec_font_families_parse("").empty());
}

LabelRun run(std::uint64_t start, std::uint64_t end) {
    LabelRun r;
    r.start = start;
    r.end = end;
    return r;
}

TEST(LabelRuns, CheckMessages) {
    const std::string text = "ab\u00e9cd";  // é occupies bytes 2 and 3
    struct Case {
        std::vector<LabelRun> runs;
        std::optional<std::string> message;
    };
    // Gaps and empty runs such as 2..2 are accepted. Offset 3 lies inside the two-byte character,
    // so a run may neither start nor end there.
    const Case cases[] = {
        {{run(0, 2), run(2, 6)}, std::nullopt},
        {{run(0, 2), run(2, 2), run(4, 6)}, std::nullopt},
        {{run(0, 4), run(2, 5)},
         "run 1 starts at 2 but the previous run ends at 4 \u2014 runs must be ascending and non-overlapping"},
        {{run(0, 7)}, "run 0 ends at 7 but the text is 6 bytes"},
        {{run(2, 0)}, "run 0 has an inverted range 2..0"},
        {{run(0, 3)}, "run 0 range 0..3 splits a multi-byte character"},
        {{run(0, 2), run(3, 4)}, "run 1 range 3..4 splits a multi-byte character"},
        {{}, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(spec_label_runs_check(text, cases[i].runs), cases[i].message) << "case " << i;
}

TEST(Selection, ClampsToCharactersAndOrders) {
    using Pair = std::pair<std::uint64_t, std::uint64_t>;
    // Both ends are clamped before they are ordered: 7 becomes 5, then the pair turns into 2..5.
    EXPECT_EQ(spec_selection_clamp(7, 2, "hello"), (Pair{2, 5}));
    EXPECT_EQ(spec_selection_clamp(1, 3, "\u00e91a"), (Pair{1, 3}));
    // The text has 4 bytes but 3 characters, so 9 and 4 both end up at 3.
    EXPECT_EQ(spec_selection_clamp(9, 4, "\u00e91a"), (Pair{3, 3}));
    EXPECT_EQ(spec_selection_clamp(3, 9, ""), (Pair{0, 0}));
}

}  // namespace
}  // namespace text_runs_test
}  // namespace vuro
