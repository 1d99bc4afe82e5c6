// The parser against a table of syntax cases: what each message reads as and
// how many broken entries were skipped, including recovery after them.
#include <gtest/gtest.h>

#include "fluent_test_support.hpp"

namespace vuro::fluent {
namespace fluent_syntax_test {
namespace {

using testing::bundle_of;
using testing::format;

// Feeds FTL text to parse_resource and checks how many entries it gave up on and what the
// surviving messages read as. The table cases parse each text twice: once directly, for the error
// count, and once through bundle_of, for the formatted text. The later tests look at the parsed
// Resource itself to pin down where recovery resumes and how deep nesting may go, and the last one
// checks how a bundle treats ids defined twice. Each case builds its own resource and bundle, so
// none depends on another.
struct SyntaxCase {
    const char* name;
    const char* ftl;
    // Either "id" or "id.attr"; format splits it at the first dot.
    const char* key;
    const char* expected;  // "<missing>" when the key yields nothing
    // Counts parse errors only. Errors met while formatting are not compared.
    std::size_t errors;
};

// Rows for broken entries mostly look up a healthy neighbour, so the expected text proves recovery
// while the count proves the damage stayed one error. In the indentation rows the smallest indent
// of the continuation lines is what gets removed: indents of 8 and 4 after an inline start leave 4
// and 0, hence "first\n    second\nthird".
const SyntaxCase kCases[] = {
    {"plain", "hello = Hello, world!\n", "hello", "Hello, world!", 0},
    {"trailing blanks trimmed", "a = text   \n", "a", "text", 0},
    {"no final line end", "a = last", "a", "last", 0},
    {"crlf line ends", "a = one\r\n    two\r\nb = x\r\n", "a", "one\ntwo", 0},
    {"block pattern dedented", "a =\n    first\n      second\n", "a", "first\n  second", 0},
    {"inline start keeps continuation indent relative", "a = first\n        second\n    third\n", "a",
     "first\n    second\nthird", 0},
    {"blank line inside pattern kept", "a =\n    one\n\n    two\n", "a", "one\n\ntwo", 0},
    {"trailing blank lines dropped", "a = one\n\n\nb = two\n", "a", "one", 0},
    {"tab is text, not indent", "a = x\tz\n", "a", "x\tz", 0},
    {"special characters inside text", "a = 1 [x] *y .z\n", "a", "1 [x] *y .z", 0},
    {"string literal escapes", "a = {\"\\\"q\\\" \\\\ \\u0041 \\U01F600\"}\n", "a", "\"q\" \\ A \U0001F600", 0},
    {"braces through literals", "a = {\"{\"}x{\"}\"}\n", "a", "{x}", 0},
    {"invalid code point escape", "a = {\"\\uD800\"}\n", "a", "\uFFFD", 0},
    {"number literal keeps its digits", "a = {1.50} {-3}\n", "a", "1.50 -3", 0},
    {"nested placeable", "a = {{\"in\"}}\n", "a", "in", 0},
    {"placeable on its own line", "a =\n    {\"x\"}\n    y\n", "a", "x\ny", 0},
    {"attribute", "a = v\n    .title = T\n", "a.title", "T", 0},
    {"attribute at column one", "a = v\n.title = T\n", "a.title", "T", 0},
    {"message with only attributes has no value", "a =\n    .title = T\n", "a", "<missing>", 0},
    {"message reference", "a = A\nb = {a}!\n", "b", "A!", 0},
    {"comments of three levels", "### r\n## g\n# c\n#\na = x\n", "a", "x", 0},
    {"term with parameters",
     "-brand = { $case ->\n   *[nom] Vuro\n    [gen] Vuros\n}\na = {-brand(case: \"gen\")} and {-brand}\n", "a",
     "Vuros and Vuro", 0},
    {"term attribute as selector",
     "-brand = Vuro\n    .gender = f\na = {-brand.gender ->\n    [f] she\n   *[other] it\n}\n", "a", "she", 0},
    {"select on a string", "a = {\"b\" ->\n    [a] A\n    [b] B\n   *[c] C\n}\n", "a", "B", 0},
    {"variant value on next line", "a = {1 ->\n   *[other]\n        many\n}\n", "a", "many", 0},
    // Broken entries: each is skipped as one error and the rest still parses.
    {"missing equals", "a\nb = ok\n", "b", "ok", 1},
    {"message without value", "a =\nb = ok\n", "b", "ok", 1},
    {"term without value", "-t =\nb = ok\n", "b", "ok", 1},
    {"comment without space", "#x\nb = ok\n", "b", "ok", 1},
    {"four hashes", "#### x\nb = ok\n", "b", "ok", 1},
    {"indented entry", "  a = x\nb = ok\n", "b", "ok", 1},
    {"unbalanced closing brace", "a = x } y\nb = ok\n", "b", "ok", 1},
    {"unclosed placeable rewinds to the next line", "a = {\nb = ok\n", "b", "ok", 1},
    {"unterminated string", "a = {\"x\nb = ok\n", "b", "ok", 1},
    {"unknown escape", "a = {\"\\n\"}\nb = ok\n", "b", "ok", 1},
    {"short unicode escape", "a = {\"\\u00G1\"}\nb = ok\n", "b", "ok", 1},
    {"number without digits after point", "a = {1.}\nb = ok\n", "b", "ok", 1},
    {"lower-case function name", "a = {number(1)}\nb = ok\n", "b", "ok", 1},
    {"positional after named", "a = {NUMBER(style: \"percent\", 1)}\nb = ok\n", "b", "ok", 1},
    {"duplicate named argument", "a = {NUMBER(1, style: \"a\", style: \"b\")}\nb = ok\n", "b", "ok", 1},
    {"named argument not a literal", "a = {NUMBER(1, style: $s)}\nb = ok\n", "b", "ok", 1},
    {"no default variant", "a = {1 ->\n    [one] x\n}\nb = ok\n", "b", "ok", 1},
    {"two default variants", "a = {1 ->\n   *[one] x\n   *[two] y\n}\nb = ok\n", "b", "ok", 1},
    {"no variants", "a = {1 ->\n}\nb = ok\n", "b", "ok", 1},
    {"variant closed on its line", "a = {1 ->\n   *[one] x }\nb = ok\n", "b", "ok", 1},
    {"message reference as selector", "m = M\na = {m ->\n   *[x] y\n}\nb = ok\n", "b", "ok", 1},
    {"message attribute as selector", "m = M\n  .t = T\na = {m.t ->\n   *[x] y\n}\nb = ok\n", "b", "ok", 1},
    {"term value as selector", "-t = T\na = {-t ->\n   *[x] y\n}\nb = ok\n", "b", "ok", 1},
    {"term attribute as placeable", "-t = T\n  .a = A\na = {-t.a}\nb = ok\n", "b", "ok", 1},
    {"attribute without value", "a = v\n    .t =\nb = ok\n", "b", "ok", 1},
    {"broken entry leaves the one before", "a = ok\nb = {\nc = fine\n", "a", "ok", 1},
    {"two separate broken lines", "a = {\nb = ok\nc = }\n", "b", "ok", 2},
};

class SyntaxTable : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(SyntaxTable, ReadsAsExpected) {
    const SyntaxCase& c = GetParam();
    const Resource resource = parse_resource(c.ftl);
    EXPECT_EQ(resource.errors.size(), c.errors);
    // Isolation is off so placeables compare as plain text, "A!" for {a}!. The catalog functions
    // can stay out because each row that calls NUMBER is already refused by the parser.
    const FluentBundle bundle = bundle_of(c.ftl, "en", false, false);
    // A message that exists but has no value also gives "<missing>", which the attributes-only row
    // relies on.
    EXPECT_EQ(format(bundle, c.key).text, c.expected);
}

// GoogleTest accepts only letters, digits and underscores in a case name, so the rest becomes '_'.
// Two rows whose names differ only in punctuation would end up with the same name, which
// GoogleTest refuses.
INSTANTIATE_TEST_SUITE_P(Cases, SyntaxTable, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    // The cast matters because std::isalnum is undefined for negative values, which a plain char
    // can hold.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// Places one broken line between m4 and m5 and another after m9, so both recovery in the middle
// and junk that runs to the end of the text are covered.
TEST(FluentParser, RecoversAroundBrokenLinesAndCountsThem) {
    std::string ftl;
    for (int k = 0; k < 5; ++k) ftl += "m" + std::to_string(k) + " = text " + std::to_string(k) + "\n";
    ftl += "broken line without equals\n";
    for (int k = 5; k < 10; ++k) ftl += "m" + std::to_string(k) + " = text " + std::to_string(k) + "\n";
    ftl += "}junk at the end\n";
    const Resource resource = parse_resource(ftl);
    EXPECT_EQ(resource.errors.size(), 2u);
    // Must stop the test on failure, since the next check indexes element 9.
    ASSERT_EQ(resource.messages.size(), 10u);
    EXPECT_EQ(resource.messages[9].id, "m9");
}

TEST(FluentParser, JunkRunsToTheNextEntryStart) {
    // Continuation-looking lines after a broken entry belong to its junk.
    const Resource resource = parse_resource("a = }\n  still junk\n  = more\nb = ok\n");
    // If junk ended at each line end, the two indented lines would be errors of their own and the
    // count would be above 1.
    EXPECT_EQ(resource.errors.size(), 1u);
    ASSERT_EQ(resource.messages.size(), 1u);
    EXPECT_EQ(resource.messages[0].id, "b");
}

// With 100000 open braces, a recursive parser without a depth limit could exhaust the stack. The
// limit has to turn this into an ordinary syntax error that recovery can step over.
TEST(FluentParser, DeepNestingIsOneSyntaxError) {
    const std::string deep = "a = " + std::string(100000, '{') + "\nb = ok\n";
    const Resource resource = parse_resource(deep);
    EXPECT_EQ(resource.errors.size(), 1u);
    ASSERT_EQ(resource.messages.size(), 1u);
    EXPECT_EQ(resource.messages[0].id, "b");

    // Nesting up to the bound still reads.
    const std::string ok = "a = " + std::string(100, '{') + "\"x\"" + std::string(100, '}') + "\n";
    EXPECT_TRUE(parse_resource(ok).errors.empty());
    // One level past the bound fails. The text in front of it is the one that just parsed cleanly,
    // so the single error can only come from b.
    EXPECT_EQ(parse_resource(ok + "b = " + std::string(101, '{') + "1" + std::string(101, '}') + "\n").errors.size(),
              1u);
}

// Calls, term arguments, placeables and select variants can each contain one another, so a
// separate limit for each would let mixed nesting go deeper than intended. The cases drive each
// kind far past the bound, then test its exact edge with calls.
TEST(FluentParser, EveryRecursivePathCountsAgainstTheOneBound) {
    // Repeats open and close the same number of times around inner: "NUMBER(", "1", ")" at 2
    // levels gives NUMBER(NUMBER(1)).
    const auto nested = [](std::string_view open, std::string_view inner, std::string_view close, int levels) {
        std::string text;
        for (int k = 0; k < levels; ++k) text += open;
        text += inner;
        for (int k = 0; k < levels; ++k) text += close;
        return text;
    };
    // The last two rows show that the enclosing placeable uses up a level too: 1 + 99 calls makes
    // 100 and reads, 1 + 100 makes 101 and is refused.
    const struct {
        std::string_view name;
        std::string value;
        std::size_t errors;
    } cases[] = {
        {"call arguments", "{ " + nested("NUMBER(", "1", ")", 20000) + " }", 1},
        {"term arguments", "{ " + nested("-t(", "1", ")", 20000) + " }", 1},
        {"placeables as arguments", nested("{ NUMBER(", "1", ") }", 20000), 1},
        {"select variants", nested("{ $x ->\n *[a] ", "v", "\n}", 20000), 1},
        {"calls within the bound", "{ " + nested("NUMBER(", "1", ")", 99) + " }", 0},
        {"calls past the bound", "{ " + nested("NUMBER(", "1", ")", 100) + " }", 1},
    };
    for (const auto& c : cases) {
        const Resource resource = parse_resource("a = " + c.value + "\nb = ok\n");
        EXPECT_EQ(resource.errors.size(), c.errors) << c.name;
        // Stops here on failure, because back() on an empty vector is undefined.
        ASSERT_FALSE(resource.messages.empty()) << c.name;
        // Checking the last message works for both outcomes: b comes last whether a was read or
        // skipped.
        EXPECT_EQ(resource.messages.back().id, "b") << c.name;
    }
}

// A repeated id is refused both within one resource and across resources, and the text already
// held stays in place.
TEST(FluentBundle, FirstDefinitionWins) {
    // Built by hand because bundle_of drops the list of refused ids that add_resource returns.
    FluentBundle bundle("en");
    bundle.set_use_isolating(false);
    auto refused = bundle.add_resource(
        std::make_shared<const Resource>(parse_resource("a = first\n-t = T1\na = second\n-t = T2\nb = {-t}\n")));
    // Refused ids come back in source order, and terms keep their leading dash, which tells them
    // from messages of the same name.
    EXPECT_EQ(refused, (std::vector<std::string>{"a", "-t"}));
    refused = bundle.add_resource(std::make_shared<const Resource>(parse_resource("a = third\n")));
    EXPECT_EQ(refused, std::vector<std::string>{"a"});
    EXPECT_EQ(format(bundle, "a").text, "first");
    // b is written after the second -t and still reads T1, so its reference resolves to the kept
    // definition, not the nearest one.
    EXPECT_EQ(format(bundle, "b").text, "T1");
}

}  // namespace
}  // namespace fluent_syntax_test
}  // namespace vuro::fluent
