// The resolver: failed placeables, isolation marks, plural and string
// selection, term parameters and the bound on expansion.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "fluent_test_support.hpp"

namespace vuro::fluent {
namespace fluent_resolver_test {
namespace {

using testing::bundle_of;
using testing::format;
using Kind = ResolverError::Kind;

// The text expected for message a, with the one error that formatting must report; the reference
// is the failed source without its braces.
struct FailedCase {
    const char* ftl;
    const char* expected;
    Kind error;
    const char* reference;
};

// A failure does not stop the pattern: the text around the placeable is still written. With a
// selector there is no source to show, so the term's unknown attribute picks the default variant
// and is still reported. In the last case a leads to b and b back to a, and the braces appear
// where the circle closes, giving "x y {a}".
TEST(FluentResolver, FailedPlaceablesShowTheirSourceInBraces) {
    const FailedCase cases[] = {
        {"a = Hi {$name}!", "Hi {$name}!", Kind::UnknownVariable, "$name"},
        {"a = {missing}", "{missing}", Kind::UnknownMessage, "missing"},
        {"m = M\na = {m.nope}", "{m.nope}", Kind::UnknownAttribute, "m.nope"},
        {"m =\n  .t = T\na = {m}", "{m}", Kind::NoValue, "m"},
        {"a = {-nope}", "{-nope}", Kind::UnknownTerm, "-nope"},
        {"-t = T\na = {-t.nope ->\n   *[x] y\n}", "y", Kind::UnknownAttribute, "-t.nope"},
        {"a = {FOO()}", "{FOO()}", Kind::UnknownFunction, "FOO()"},
        {"a = {NUMBER()}", "{NUMBER()}", Kind::FunctionFailed, "NUMBER()"},
        {"a = {DATETIME()}", "{DATETIME()}", Kind::FunctionFailed, "DATETIME()"},
        {"a = {a}", "{a}", Kind::Cyclic, "a"},
        {"a = x {b}\nb = y {a}", "x y {a}", Kind::Cyclic, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ftl);
        const auto out = format(bundle_of(c.ftl, "en", false), "a");
        EXPECT_EQ(out.text, c.expected);
        // Exactly one error, as a failure reported again by an enclosing pattern would count
        // twice. It must also stop the test here, because the next lines read the first error.
        ASSERT_EQ(out.errors.size(), 1u);
        EXPECT_EQ(out.errors[0].kind, c.error);
        EXPECT_EQ(out.errors[0].reference, c.reference);
    }
}

// Variables, numbers and function results get marks, while string literals and references to
// messages or terms do not. The marks around Ann after "M" come from the pattern of m itself. A
// doubled brace still gives just one pair.
TEST(FluentResolver, IsolatesArgumentsAndFunctionResultsInLongerPatterns) {
    const auto bundle = bundle_of(
        "a = Hi {$name}, {m} {-t} {\"lit\"} {NUMBER(5)} {5} {{$name}}\n"
        "b = {$name}\n"
        "c = {m}\n"
        "m = M {$name}\n"
        "-t = T\n");
    FluentArgs args;
    args.set("name", std::string("Ann"));
    EXPECT_EQ(format(bundle, "a", &args).text,
              "Hi \u2068Ann\u2069, M \u2068Ann\u2069 T lit \u20685\u2069 \u20685\u2069 \u2068Ann\u2069");
    // A pattern that is nothing but one placeable has no text beside it to be isolated from, so it
    // gets no marks.
    EXPECT_EQ(format(bundle, "b", &args).text, "Ann");
    // Here c is a lone placeable, but m has text next to its variable, so the marks are decided by
    // the pattern that holds the variable.
    EXPECT_EQ(format(bundle, "c", &args).text, "M \u2068Ann\u2069");
}

// One number in one locale, and the CLDR category whose variant must be shown.
struct PluralCase {
    const char* locale;
    double n;
    const char* expected;
};

// All six categories have a variant that shows its own name, so the text tells which one was
// chosen. The numbers sit where languages part: 0 is "one" in French but "other" in English, and
// 21 is "one" in Russian. For xx the number 1 gives "other", which shows that English rules are
// not borrowed.
TEST(FluentResolver, SelectsCldrPluralCategories) {
    const char* ftl =
        "a = {$n ->\n"
        "    [zero] zero\n    [one] one\n    [two] two\n    [few] few\n    [many] many\n   *[other] other\n}\n";
    const PluralCase cases[] = {
        {"en", 1, "one"},   {"en", 0, "other"}, {"en", 1.5, "other"}, {"fr", 0, "one"},   {"fr", 1.5, "one"},
        {"ru", 1, "one"},   {"ru", 3, "few"},   {"ru", 5, "many"},    {"ru", 21, "one"},  {"ru", 1.5, "other"},
        {"ar", 0, "zero"},  {"ar", 2, "two"},   {"ar", 3, "few"},     {"ar", 11, "many"}, {"ar", 100, "other"},
        {"ja", 1, "other"}, {"xx", 1, "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.n));
        FluentArgs args;
        args.set("n", fluent_number(c.n));
        EXPECT_EQ(format(bundle_of(ftl, c.locale), "a", &args).text, c.expected);
    }
}

TEST(FluentResolver, SelectionRulesBeyondCategories) {
    const auto bundle = bundle_of(
        "exact = {$n ->\n    [1] exactly one\n    [one] category one\n   *[other] other\n}\n"
        "shown = {NUMBER($n, minimumFractionDigits: 1) ->\n    [one] one\n   *[other] other\n}\n"
        "ordinal = {NUMBER($n, type: \"ordinal\") ->\n    [one] st\n    [two] nd\n    [few] rd\n   *[other] th\n}\n"
        "text = {$n ->\n    [one] category\n    [f] matched\n   *[other] default\n}\n");
    // Formats one message with n as its only argument and keeps just the text; the errors are
    // dropped, so the case without an argument below calls format directly.
    const auto run = [&](std::string_view key, FluentValue n) {
        FluentArgs args;
        args.set("n", std::move(n));
        return format(bundle, key, &args).text;
    };
    // The number 1 fits both the key [1] and the category [one]; the exact key, listed first, is
    // the one shown.
    EXPECT_EQ(run("exact", fluent_number(1)), "exactly one");
    EXPECT_EQ(run("shown", fluent_number(1)), "other");  // "1.0" is not "one" in English
    EXPECT_EQ(run("ordinal", fluent_number(1)), "st");
    // Ordinals have categories of their own: 22 is "two" and gives "nd", while 11 is "other" and
    // gives "th" although it ends in 1.
    EXPECT_EQ(run("ordinal", fluent_number(22)), "nd");
    EXPECT_EQ(run("ordinal", fluent_number(3)), "rd");
    EXPECT_EQ(run("ordinal", fluent_number(11)), "th");
    EXPECT_EQ(run("text", std::string("f")), "matched");
    EXPECT_EQ(run("text", std::string("one")), "category");  // a string matches a key by name only
    // The string "1" is not turned into a number, or its category would have matched [one].
    EXPECT_EQ(run("text", std::string("1")), "default");

    // Without the argument the selector fails, yet the default variant is shown and the error is
    // reported beside it.
    const auto missing = format(bundle, "exact");
    EXPECT_EQ(missing.text, "other");
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_EQ(missing.errors[0].kind, Kind::UnknownVariable);
}

// Categories of numbers with shown fraction digits are remembered per bundle;
// each answer must stay the one for its own digits and plural type, asked in
// any order and again.
TEST(FluentResolver, RememberedCategoriesKeepDigitsAndTypesApart) {
    // One bundle serves all the cases and both rounds. Built inside the loop, it would start with
    // nothing remembered and the test would show nothing.
    const auto bundle = bundle_of(
        "plain = {$n ->\n    [one] one\n    [few] few\n   *[other] other\n}\n"
        "one_digit = {NUMBER($n, minimumFractionDigits: 1) ->\n    [one] one\n    [few] few\n   *[other] other\n}\n"
        "two_digits = {NUMBER($n, minimumFractionDigits: 2) ->\n    [one] one\n    [few] few\n   *[other] other\n}\n"
        "ordinal = {NUMBER($n, type: \"ordinal\", minimumFractionDigits: 1) ->\n"
        "    [one] st\n    [two] nd\n    [few] rd\n   *[other] th\n}\n",
        "en", false);
    struct Case {
        const char* key;
        double n;
        const char* expected;
    };
    // The order mixes the messages so that the same number comes up with different digits and
    // types: 1 is "one" when plain, "other" when shown as 1.0 or 1.00, and "st" as an ordinal. An
    // answer remembered by the number alone would be wrong at the second case.
    const Case cases[] = {
        {"one_digit", 1, "other"}, {"plain", 1, "one"},       {"ordinal", 1, "st"},        {"two_digits", 1, "other"},
        {"ordinal", 2, "nd"},      {"one_digit", 2, "other"}, {"one_digit", 1.5, "other"}, {"ordinal", 3, "rd"},
    };
    // The second round asks for what the first has already worked out, so remembered answers are
    // checked as well as new ones.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.n) + " round " + std::to_string(round));
            FluentArgs args;
            args.set("n", fluent_number(c.n));
            EXPECT_EQ(format(bundle, c.key, &args).text, c.expected);
        }
    }
}

// A term sees the parameters given where it is referenced and not the arguments of the message
// around it.
TEST(FluentResolver, TermsSeeOnlyTheirOwnParameters) {
    const auto bundle = bundle_of(
        "-inner = I\n"
        "-outer = {-inner} {$p}\n"
        "-leak = {$x}\n"
        "a = {-outer(p: \"P\")}\n"
        "b = {-leak} {$x}\n"
        "c = {-outer(p: 1.50)} {-outer(p: -2)}\n",
        "en", false);
    EXPECT_EQ(format(bundle, "a").text, "I P");
    // A number literal keeps the digits it was written with, so 1.50 does not become 1.5.
    EXPECT_EQ(format(bundle, "c").text, "I 1.50 I -2");
    FluentArgs args;
    args.set("x", std::string("outer"));
    const auto b = format(bundle, "b", &args);
    // The same variable name gives two results in one pattern: inside the term x is unknown and
    // shows as its source, while the message itself finds the argument.
    EXPECT_EQ(b.text, "{$x} outer");
    EXPECT_TRUE(b.errors.empty());  // a term's missing parameter is not an error
}

// Each level refers ten times to the one below, so l6 would expand to 10 to the power of 6, or a
// million, copies of LOL. The resolver has to give up long before that.
TEST(FluentResolver, BoundsExpansionOfNestedReferences) {
    std::string ftl = "l0 = LOL\n";
    for (int level = 1; level <= 6; ++level) {
        ftl += fmt::format("l{} =", level);
        // Doubled braces are literal ones to fmt, so level 1 gets ten times " {l0}".
        for (int k = 0; k < 10; ++k) ftl += fmt::format(" {{l{}}}", level - 1);
        ftl += '\n';
    }
    const auto out = format(bundle_of(ftl, "en", false), "l6");
    // Only a loose upper bound on the length is asked for, so the exact limit on placeables can
    // change without touching this test.
    EXPECT_LT(out.text.size(), 1000u);
    ASSERT_FALSE(out.errors.empty());
    // The last error is looked at, not the count, so other errors may come before it.
    EXPECT_EQ(out.errors.back().kind, Kind::TooManyPlaceables);
}

// Setting a name again overwrites its entry instead of adding a second one, which is why the size
// is two after three calls.
TEST(FluentArgs, LaterNameReplacesEarlierValue) {
    FluentArgs args;
    args.set("n", fluent_number(3));
    args.set("m", std::string("x"));
    args.set("n", fluent_number(5));
    EXPECT_EQ(args.size(), 2u);
    EXPECT_EQ(std::get<FluentNumber>(*args.get("n")).value, 5);
}

// A cleared list keeps its entries to assign later values into: none of the
// earlier names or values may show through, whatever kind comes next.
TEST(FluentArgs, ClearedListHoldsOnlyTheNewValues) {
    // The values change kind across the clear: the name a goes from a long text to a number, and
    // an entry that held a number may come to hold a text. Three entries are filled before and two
    // after, so one old entry is left over that must stay out of reach.
    FluentArgs args;
    args.set_text("a", std::string(40, 'x'));
    args.set_number("b", 7);
    args.set("c", std::string("c"));
    args.clear();
    EXPECT_TRUE(args.empty());
    EXPECT_EQ(args.get("a"), nullptr);
    args.set_number("a", 2);
    args.set_text("d", "short");
    // Replacing a name has to work among the new entries too, so d counts once in the size below.
    args.set_text("d", "again");
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args.get("b"), nullptr);
    EXPECT_EQ(args.get("c"), nullptr);
    EXPECT_EQ(*args.get("a"), fluent_number(2));
    EXPECT_EQ(*args.get("d"), FluentValue(std::string("again")));
    std::vector<std::string> names;
    // Walking the list must stop at the entries in use; running over the kept ones would bring an
    // old name back.
    for (const auto& [name, value] : args) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "d"}));
}

// Catalog bundles hold the shared number formatter, which the resolver calls
// directly; a formatter set in its place must answer instead.
TEST(FluentResolver, AFormatterSetOverTheCatalogOnesAnswers) {
    // The hook declines texts, so $t is written as it is, while both numbers are grouped the
    // English way.
    FluentBundle bundle = bundle_of("a = {$n} {NUMBER($n, minimumFractionDigits: 1)} {$t}\n", "en", false);
    FluentArgs args;
    args.set("n", fluent_number(1234));
    args.set("t", std::string("text"));
    EXPECT_EQ(format(bundle, "a", &args).text, "1,234 1,234.0 text");
    // This formatter answers for strings too, so "other" in place of the text shows that it is
    // asked about each value, and "number" for the second placeable that function results also
    // pass through it. The bundle has already formatted once, so nothing about the earlier hook
    // may be held on to.
    bundle.set_formatter([](const FluentValue& value, IntlMemo&) -> std::optional<std::string> {
        if (std::holds_alternative<FluentNumber>(value)) return "number";
        return "other";
    });
    EXPECT_EQ(format(bundle, "a", &args).text, "number number other");
}

}  // namespace
}  // namespace fluent_resolver_test
}  // namespace vuro::fluent
