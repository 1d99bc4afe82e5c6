// Bundle sets from catalog tables, and the framework catalog's seven texts.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>

#include "l10n_test_support.hpp"
#include "vuro/base/log.hpp"
#include "vuro/localization/catalog.hpp"
#include "vuro/localization/fluent_parser.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/localization/localized_message.hpp"

namespace vuro {
namespace catalog_test {
namespace {

using testing::on_fresh_locale_thread;

// Looks up the bundle, then the message, then its value, and formats that value. Each step that
// finds nothing answers with its own marker in angle brackets, so a failed comparison shows where
// the lookup stopped. Attributes are not looked at, and resolver errors are collected only to be
// dropped: a test that cares about them has to format the pattern itself.
std::string format_in(const BundleSet& set, std::string_view code, std::string_view id,
                      const fluent::FluentArgs* args = nullptr) {
    const fluent::FluentBundle* bundle = set.find(code);
    if (!bundle) return "<no bundle>";
    const fluent::Message* message = bundle->get_message(id);
    if (!message || !message->value) return "<no message>";
    std::vector<fluent::ResolverError> errors;
    return bundle->format_pattern(*message->value, args, errors);
}

// The broken lines follow m3 and m7, so the parser has to recover in the middle of the text for m4
// and m8 to be found.
TEST(BundleSet, SyntaxErrorsAreCountedOncePerEntryAndValidMessagesStay) {
    std::string ftl;
    for (int k = 0; k < 10; ++k) {
        ftl += fmt::format("m{} = text\n", k);
        if (k == 3 || k == 7) ftl += "this line is broken\n";
    }
    const CatalogEntry entries[] = {{"fr", ftl}};
    // The capture has to exist before the first lookup, as the entry is parsed, and its warning
    // logged, no earlier than that.
    const LogCapture capture;
    const BundleSet set = l10n_build_bundle_set(entries);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(format_in(set, "fr", fmt::format("m{}", k)), "text");
    // Ten lookups went to this entry, yet there is one record, and it gives the count of two
    // errors instead of a warning for each.
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].level, Level::Warn);
    EXPECT_EQ(capture.records()[0].target, "vuro_localization");
    EXPECT_EQ(capture.records()[0].message, "vuro-localization: fr: 2 syntax error(s)");
}

// The syntax-error warning shows when an entry is parsed: only the entries
// that lookups reach are, and each once.
TEST(BundleSet, OnlyTheEntriesThatAreFoundAreParsed) {
    // Each text has one broken line, so an entry that gets parsed betrays itself by a warning.
    const CatalogEntry entries[] = {{"de", "broken\n"}, {"fr", "x = un\nbroken\n"}, {"it", "broken\n"}};
    const LogCapture capture;
    const BundleSet set = l10n_build_bundle_set(entries);
    EXPECT_TRUE(set.contains("de"));
    // Negotiation answers with the code that was asked for, de-CH, though the set holds only de.
    // It needs just the codes of the set, so the log is still empty afterwards.
    EXPECT_EQ(l10n_negotiate_locale({"de-CH", "fr"}, set, set), "de-CH");
    EXPECT_TRUE(capture.records().empty());

    EXPECT_EQ(format_in(set, "fr", "x"), "un");
    // The second lookup must reuse the parsed bundle; parsing again would log a second warning and
    // break the count below.
    EXPECT_EQ(format_in(set, "fr", "x"), "un");
    // The same pointer is expected, not merely an equal text: fr-CA falls back to the bundle
    // already held for fr.
    EXPECT_EQ(l10n_bundle_for_locale(set, "fr-CA"), set.find("fr"));
    // Still one record, and it names fr: de and it were in the set all along, and parsing either
    // would have added a warning of its own.
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].message, "vuro-localization: fr: 1 syntax error(s)");
}

// Duplicates are settled in opposite ways: within one entry the first definition of a message
// stays, while of two entries with the same code the later one is used.
TEST(BundleSet, EntryCodesAndDefinitions) {
    const CatalogEntry entries[] = {
        {"not a code!", "n = {$n ->\n    [one] one\n   *[other] other\n}\n"},
        {"ru", "n = {$n ->\n    [one] one\n    [few] few\n   *[other] other\n}\ndup = first\ndup = second\n"},
        {"de", "x = first entry\n"},
        {"de", "x = second entry\n"},
    };
    const LogCapture capture;
    const BundleSet set = l10n_build_bundle_set(entries);
    EXPECT_TRUE(capture.records().empty());  // duplicates are not reported
    fluent::FluentArgs three;
    three.set("n", fluent::fluent_number(3));
    // An entry whose code is no language identifier is still found under that code, but its bundle
    // takes en as its locale.
    EXPECT_EQ(set.find("not a code!")->locale(), "en");
    EXPECT_EQ(format_in(set, "not a code!", "n", &three), "other");  // English plural rules
    // The same 3 is "few" in Russian and "other" in English, so the two results together show that
    // each bundle applies the plural rules of its own locale.
    EXPECT_EQ(format_in(set, "ru", "n", &three), "few");
    EXPECT_EQ(format_in(set, "ru", "dup"), "first");
    EXPECT_EQ(format_in(set, "de", "x"), "second entry");
}

// An underscore becomes a hyphen, the language goes to lower case, the script to title case and
// the region to upper case: ZH-hant-tw gives zh-Hant-TW. Numeric regions and variants such as 1996
// are kept.
TEST(LanguageIdentifier, CanonicalFormOrNothing) {
    EXPECT_EQ(l10n_parse_language_identifier("pt_br"), "pt-BR");
    EXPECT_EQ(l10n_parse_language_identifier("ZH-hant-tw"), "zh-Hant-TW");
    EXPECT_EQ(l10n_parse_language_identifier("es-419"), "es-419");
    EXPECT_EQ(l10n_parse_language_identifier("de-CH-1996"), "de-CH-1996");
    // Refused are an empty text, a language of one letter or of eleven, an empty last subtag, a
    // Unicode extension, a leading digit and a space.
    for (const char* bad : {"", "e", "en-", "en-US-u-ca-buddhist", "toolongcode", "1en", "en US"})
        EXPECT_FALSE(l10n_parse_language_identifier(bad)) << bad;
}

// Variables a pattern uses, collected through placeables and variants.
void collect_variables(const fluent::Pattern& pattern, std::set<std::string>& out);
// Calls itself for inner expressions and arguments, and the pattern overload for variants, which
// is why that one is declared ahead. Only positional arguments are walked: in Fluent syntax a
// named argument takes a literal, so it can hold no variable. References to other messages are not
// followed.
void collect_variables(const fluent::Expression& e, std::set<std::string>& out) {
    if (e.kind == fluent::Expression::Kind::VariableReference) out.insert(e.text);
    if (e.inner) collect_variables(*e.inner, out);
    for (const auto& variant : e.variants) collect_variables(variant.value, out);
    if (e.arguments)
        for (const auto& argument : e.arguments->positional) collect_variables(argument, out);
}
// An element without a placeable is plain text and adds nothing. As the names go into a set, a
// variable used in several variants counts once.
void collect_variables(const fluent::Pattern& pattern, std::set<std::string>& out) {
    for (const auto& element : pattern.elements)
        if (element.placeable) collect_variables(*element.placeable, out);
}

// Reduces a resource to what translations must share. The vector keeps the messages in file order,
// so two shapes differ when keys are reordered, while the set of variables leaves a translator
// free to place them in another order. The value is dereferenced unchecked, so each message passed
// in must have one.
std::vector<std::pair<std::string, std::set<std::string>>> shape_of(const fluent::Resource& resource) {
    std::vector<std::pair<std::string, std::set<std::string>>> shape;
    for (const auto& message : resource.messages) {
        std::set<std::string> variables;
        collect_variables(*message.value, variables);
        shape.emplace_back(message.id, std::move(variables));
    }
    return shape;
}

TEST(FrameworkCatalog, SevenLocalesWithTheSameKeysOrderAndPlaceables) {
    const CatalogEntries catalog = l10n_framework_catalog();
    // Has to stop the test on failure, since the code below reads the first entry and indexes the
    // list of codes by the position in the catalog.
    ASSERT_EQ(catalog.size(), 7u);
    const std::vector<std::string_view> codes = {"en", "fr", "es", "de", "ja", "zh", "ar"};
    // English, the first entry, is the measure for the shapes of the others.
    const fluent::Resource english = fluent::parse_resource(catalog[0].ftl);
    ASSERT_EQ(english.messages.size(), 58u);
    for (std::size_t k = 0; k < catalog.size(); ++k) {
        SCOPED_TRACE(catalog[k].locale);
        EXPECT_EQ(catalog[k].locale, codes[k]);
        const fluent::Resource resource = fluent::parse_resource(catalog[k].ftl);
        EXPECT_TRUE(resource.errors.empty());
        EXPECT_TRUE(resource.terms.empty());
        EXPECT_TRUE(catalog[k].ftl.starts_with("#"));
        EXPECT_EQ(shape_of(resource), shape_of(english));
        for (const auto& message : resource.messages) EXPECT_TRUE(message.attributes.empty());
    }
}

// Most English texts follow from their ids: vuro_new_window loses its prefix, its underscores turn
// into spaces and each word gets a capital, which gives "New Window". The table lists the texts
// that do not follow this rule or that hold a placeable.
TEST(FrameworkCatalog, EnglishTexts) {
    const std::map<std::string, std::string> worded = {
        {"vuro_ok", "OK"},
        {"vuro_open_folder", "Choose Folder"},
        {"vuro_fullscreen", "Enter Full Screen"},
        {"vuro_about_app", "About {$app}"},
        {"vuro_quit_app", "Quit {$app}"},
        {"vuro_bring_all_front", "Bring All to Front"},
        {"vuro_settings_language", "Language"},
        {"vuro_settings_theme", "Appearance"},
        {"vuro_theme_light", "Light"},
        {"vuro_theme_dark", "Dark"},
        {"vuro_theme_system", "System"},
        {"vuro_color", "Colors"},
        {"vuro_color_hue", "Hue"},
        {"vuro_color_shade", "Saturation and brightness"},
        {"vuro_color_opacity", "Opacity"},
        {"vuro_check_for_updates", "Check for Updates\u2026"},
        {"vuro_settings_general", "General"},
        {"vuro_settings_updates", "Updates"},
        {"vuro_about_version", "Version {$version}"},
        {"vuro_about_build", "Build {$build}"},
        {"vuro_about_website", "Website"},
        {"vuro_about_source", "Source Code"},
        {"vuro_about_privacy", "Privacy Policy"},
        {"vuro_about_licenses", "Licenses"},
        {"vuro_about_acknowledgements", "Acknowledgements"},
        {"vuro_settings_done", "Done"},
    };
    const BundleSet set = l10n_build_bundle_set(l10n_framework_catalog());
    const fluent::Resource english = fluent::parse_resource(l10n_framework_catalog()[0].ftl);
    std::size_t from_words = 0;
    for (const auto& message : english.messages) {
        std::string expected;
        if (auto found = worded.find(message.id); found != worded.end()) {
            expected = found->second;
        } else {
            ++from_words;
            bool start = true;
            // Skips the five characters of "vuro_". An id shorter than that would make substr
            // throw.
            for (char c : message.id.substr(5)) {
                if (c == '_') {
                    expected += ' ';
                    start = true;
                    continue;
                }
                // The cast to unsigned char is needed because toupper is undefined for negative
                // values, which a plain char can have.
                expected += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
                start = false;
            }
        }
        // No arguments are passed, so placeables come out as their source, as in "About {$app}",
        // which is how the table spells them. Stripping the marks keeps the comparison to the
        // words alone.
        EXPECT_EQ(l10n_strip_isolation_marks(format_in(set, "en", message.id)), expected) << message.id;
    }
    // With 58 messages, 32 built from their ids leave 26 for the table, which is its full size. A
    // table row whose id is no longer in the catalog would upset this count.
    EXPECT_EQ(from_words, 32u);
}

TEST(FrameworkCatalog, LookupsByLocale) {
    on_fresh_locale_thread([] {
        const std::vector<LocalizedArg> app = {{"app", std::string("Pellix")}};
        // The argument stands beside other text, so it is wrapped in the isolation marks U+2068
        // and U+2069.
        EXPECT_EQ(l10n_lookup_text("ja", "vuro_about_app", app), "\u2068Pellix\u2069について");
        // The catalog has no Portuguese, so the English text answers. The regional codes below
        // find their language's entry instead.
        EXPECT_EQ(l10n_lookup_text("pt-BR", "vuro_cancel", {}), "Cancel");
        EXPECT_EQ(l10n_lookup_text("zh-CN", "vuro_cancel", {}), "取消");
        EXPECT_EQ(l10n_lookup_text("zh-TW", "vuro_cancel", {}), "取消");
        EXPECT_EQ(l10n_lookup_text("ar-EG", "vuro_cancel", {}), "إلغاء");
        // l10n_framework_text takes no locale code and follows the current one, so that has to be
        // set first.
        l10n_set_locale("de");
        EXPECT_EQ(l10n_framework_text("vuro_new_window"), "Neues Fenster");
    });
}

}  // namespace
}  // namespace catalog_test
}  // namespace vuro
