// Message lookup: the catalog order and its fallbacks, catalog prefixes and
// attributes, arguments, the pseudo-locale, and re-running on locale changes.
#include <gtest/gtest.h>

#include "l10n_test_support.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/localization/framework_keys.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/reactive/effect.hpp"

namespace vuro {
namespace lookup_test {
namespace {

using testing::on_fresh_locale_thread;

// The application catalog of these tests: thirteen locales, English the
// fullest, German with only a few messages.
constexpr CatalogEntry kAppCatalog[] = {
    {"ar", "greeting = مرحبا\n"},
    {"de", "greeting = Hallo {$name}\nvuro_ok = Jawohl\n"},
    {"en",
     "greeting = Hello {$name}\n"
     "only_en = English only\n"
     "vuro_cancel = Abort\n"
     "button = Button\n    .tooltip = Press it\n"
     "bare =\n    .title = Title only\n"
     "count = {$n ->\n    [one] one item\n   *[other] {$n} items\n}\n"},
    {"es", "greeting = Hola\n"},
    {"fr", "greeting = Bonjour {$name}\nopen_it = Ouvrir\n"},
    {"hi", "greeting = नमस्ते\n"},
    {"id", "greeting = Halo\n"},
    {"it", "greeting = Ciao\n"},
    {"ja", "greeting = こんにちは\n"},
    {"ko", "greeting = 안녕하세요\n"},
    {"pt-BR", "greeting = Olá\n"},
    {"ru", "greeting = Привет\n"},
    {"zh-CN", "greeting = 你好\n"},
};

// German leaves out "other", so a German lookup of it has to fall back to the catalog's default
// locale.
constexpr CatalogEntry kSettingsEntries[] = {
    {"en", "heading = Settings\nother = Other\n"},
    {"de", "heading = Einstellungen\n"},
};
const FtlCatalog kSettings{"settings", "en", kSettingsEntries};
// Same name and entries as kSettings but a separate object, for testing what happens when two
// catalogs claim one name.
const FtlCatalog kSettingsTwin{"settings", "en", kSettingsEntries};

std::string lookup(std::string_view locale, std::string_view key, std::vector<LocalizedArg> args = {}) {
    return l10n_lookup_text(locale, key, args);
}

// Walks the order in which texts are sought: the application bundle for the locale, the
// application's default locale, then the framework's bundle for the locale and finally its
// English. The checks pick keys that exist at only some of these steps, so each one shows which
// step answered.
TEST(Lookup, CatalogOrderAndFallbacks) {
    on_fresh_locale_thread([] {
        l10n_set_app_catalog("en", kAppCatalog);
        const std::vector<LocalizedArg> ann = {{"name", std::string("Ann")}};
        // U+2068 and U+2069 are the Unicode isolation marks put around an inserted value, so that
        // its text direction does not disturb the sentence around it.
        EXPECT_EQ(lookup("de", "greeting", ann), "Hallo \u2068Ann\u2069");
        EXPECT_EQ(lookup("de", "only_en"), "English only");  // the default locale answers
        EXPECT_EQ(lookup("en", "vuro_cancel"), "Abort");     // the application re-words the framework
        EXPECT_EQ(lookup("de", "vuro_cancel"), "Abort");     // the app's default locale precedes the framework
        EXPECT_EQ(lookup("de", "vuro_close"), "Schließen");
        EXPECT_EQ(lookup("de", "vuro_ok"), "Jawohl");
        EXPECT_EQ(lookup("pt-BR", "vuro_save"), "Save");                       // no Portuguese framework text: English
        EXPECT_EQ(lookup("de-AT", "greeting", ann), "Hallo \u2068Ann\u2069");  // language subtag
        // A key found nowhere comes back between U+27E8 and U+27E9, whatever the locale, pseudo or
        // unknown ones included.
        for (const char* locale : {"en", "de", "fr-XA", "xx"}) EXPECT_EQ(lookup(locale, "nope"), "\u27E8nope\u27E9");
    });
}

TEST(Lookup, AttributesAndMessagesWithoutValue) {
    on_fresh_locale_thread([] {
        l10n_set_app_catalog("en", kAppCatalog);
        EXPECT_EQ(lookup("en", "button.tooltip"), "Press it");
        // The marker shows the whole key with its attribute, even though the message itself
        // exists.
        EXPECT_EQ(lookup("en", "button.nope"), "\u27E8button.nope\u27E9");
        EXPECT_EQ(lookup("en", "bare.title"), "Title only");
        // The message exists but has only an attribute. Asking for its value counts as not found,
        // not as an empty text.
        EXPECT_EQ(lookup("en", "bare"), "\u27E8bare\u27E9");
    });
}

TEST(Lookup, ArgumentsLastOfANameWinsAndMissingOnesShowTheirSource) {
    on_fresh_locale_thread([] {
        l10n_set_app_catalog("en", kAppCatalog);
        // With n given as 3 and then 5, the later value is used both to choose the variant and to
        // fill the text.
        EXPECT_EQ(lookup("en", "count", {{"n", 3.0}, {"n", 5.0}}), "\u20685\u2069 items");
        // Starts capturing before the lookup, so the empty record list shows that a missing
        // argument writes nothing to the log.
        const LogCapture capture;
        EXPECT_EQ(lookup("en", "greeting"), "Hello \u2068{$name}\u2069");
        EXPECT_TRUE(capture.records().empty());
        // The inner call adds n = 3 and the outer one n = 1. The later 1 wins and selects the
        // [one] variant, so the builder follows the same rule as a plain argument list.
        const LocalizedMessage message =
            l10n_message_arg_number(l10n_message_arg_number(piece_l10n_message_new("count"), "n", 3), "n", 1);
        EXPECT_EQ(l10n_resolve_text(message), "one item");
    });
}

// Lookups on a thread format with one argument list: none may see the
// arguments of an earlier lookup, not even of one a disposed signal stopped.
TEST(Lookup, ArgumentsDoNotOutliveTheirLookup) {
    on_fresh_locale_thread([] {
        l10n_set_app_catalog("en", kAppCatalog);
        EXPECT_EQ(lookup("en", "greeting", {{"name", std::string("Ann")}}), "Hello \u2068Ann\u2069");
        EXPECT_EQ(lookup("en", "greeting"), "Hello \u2068{$name}\u2069");
        // The number comes before the empty signal, whose reading panics, so n = 2 may already be
        // in the shared list when the lookup is cut short.
        EXPECT_THROW(lookup("en", "count", {{"n", 2.0}, {"name", Signal<std::string>()}}), Panic);
        // A leftover n would give "2 items". Without one, the selector has no value to match, the
        // default variant is taken and the placeable shows its source.
        EXPECT_EQ(lookup("en", "count"), "\u2068{$n}\u2069 items");
        // The lookup after the interrupted one works normally, so the panic did not leave the
        // thread's argument list unusable.
        EXPECT_EQ(lookup("en", "count", {{"n", 1.0}}), "one item");
    });
}

// The bundle found for a locale is remembered between lookups; a new
// application catalog must replace it, not leave lookups in the old one.
TEST(Lookup, ANewAppCatalogAnswersAfterLookupsInTheOldOne) {
    on_fresh_locale_thread([] {
        static constexpr CatalogEntry kFirst[] = {{"en", "greeting = Hello\n"}, {"de", "greeting = Hallo\n"}};
        static constexpr CatalogEntry kSecond[] = {{"en", "greeting = Howdy\nfresh = Fresh\n"}};
        l10n_set_app_catalog("en", kFirst);
        // This lookup and the next make the thread remember a bundle for both "de" and "en" before
        // the catalog is replaced.
        EXPECT_EQ(lookup("de", "greeting"), "Hallo");
        EXPECT_EQ(lookup("en", "greeting"), "Hello");
        l10n_set_app_catalog("en", kSecond);
        EXPECT_EQ(lookup("en", "greeting"), "Howdy");
        // This key exists only in the second catalog, so a remembered bundle from the first could
        // not answer it.
        EXPECT_EQ(lookup("en", "fresh"), "Fresh");
        EXPECT_EQ(lookup("de", "greeting"), "Howdy");  // no German any more: the default locale answers
    });
}

TEST(Lookup, CatalogPrefixesAndNamedCatalogs) {
    on_fresh_locale_thread([] {
        l10n_set_app_catalog("en", kAppCatalog);
        EXPECT_EQ(lookup("de", "settings::heading"), "\u27E8settings::heading\u27E9");  // not registered yet
        // Using a catalog directly also registers its name, which is why the prefixed lookup below
        // succeeds where the same one above failed.
        EXPECT_EQ(l10n_catalog_text(kSettings, "de", "heading", {}), "Einstellungen");
        EXPECT_EQ(lookup("de", "settings::heading"), "Einstellungen");
        EXPECT_EQ(lookup("de", "settings::other"), "Other");  // the catalog's default locale
        EXPECT_EQ(lookup("de", "settings::title"), "\u27E8settings::title\u27E9");
        // The key is passed bare but the marker carries the catalog name, and the pseudo-locale
        // leaves the marker untransformed.
        EXPECT_EQ(l10n_catalog_text(kSettings, "fr-XA", "title", {}), "\u27E8settings::title\u27E9");

        LocalizedMessage message = piece_l10n_message_new("heading");
        message.catalog = &kSettingsTwin;  // a second catalog of the same name
        // A message that points at its catalog does not go through the name, so the clash leaves
        // it working.
        EXPECT_EQ(l10n_resolve_text(message), "Settings");
        // Two different catalogs have now been used under one name, so the prefix no longer finds
        // a text, not even from the one registered first.
        EXPECT_EQ(lookup("en", "settings::heading"), "\u27E8settings::heading\u27E9");
    });
}

TEST(Lookup, PseudoLocaleTransformsFoundTextsOnly) {
    on_fresh_locale_thread([] {
        l10n_set_app_catalog("en", kAppCatalog);
        // The base "fr" supplies "Ouvrir", then the vowels get accents and a katakana tail is
        // added.
        EXPECT_EQ(lookup("fr-XA", "open_it"), "Óúvrír \u30FB\u30ED\u30F3\u30B0");
        // The transform runs on the formatted text, so the inserted "Amy" changes too, while the
        // isolation marks stay as they are.
        EXPECT_EQ(lookup("en-XA", "greeting", {{"name", std::string("Amy")}}),
                  "Hélló \u2068Ámý\u2069 \u30FB\u30ED\u30F3\u30B0");
        EXPECT_EQ(lookup("en-XA", "vuro_bring_all_front"), "Bríng Áll tó Frónt \u30FB\u30ED\u30F3\u30B0");
        EXPECT_EQ(lookup("en-XA", "nope"), "\u27E8nope\u27E9");
    });
    EXPECT_EQ(l10n_pseudo_transform("Open"), "\u00D3p\u00E9n \u30FB\u30ED\u30F3\u30B0");
    EXPECT_EQ(l10n_pseudo_locale_base("fr-XA").base, "fr");
    // There has to be a base in front of the suffix, and the suffix has to end the code: neither
    // "XA" alone nor "fr-XAB" counts.
    EXPECT_FALSE(l10n_pseudo_locale_base("XA").pseudo);
    EXPECT_FALSE(l10n_pseudo_locale_base("fr-XAB").pseudo);
}

// Resolving a message inside an effect subscribes it to the locale and to any signal among the
// arguments, so the text follows either without further wiring.
TEST(Lookup, ResolvedTextsFollowTheLocaleAndSignalArguments) {
    on_fresh_locale_thread([] {
        l10n_set_app_catalog("en", kAppCatalog);
        const Signal<std::int64_t> n = signal_new_root<std::int64_t>(1);
        LocalizedMessage counted = piece_l10n_message_new("count");
        counted.args.push_back({"n", n});
        LocalizedMessage in_catalog = piece_l10n_message_new("heading");
        in_catalog.catalog = &kSettings;

        std::vector<std::string> seen;
        // Both messages are resolved in one effect, so each entry in seen stands for one run and
        // shows both texts at that moment.
        reactive_effect_new([&] { seen.push_back(l10n_resolve_text(counted) + "|" + l10n_resolve_text(in_catalog)); },
                            0);
        l10n_set_locale("de");
        reactive_drain();
        n.set(2);
        reactive_drain();
        l10n_set_locale("de");  // the same code still notifies
        reactive_drain();
        // Four runs: creation, the switch to "de", n becoming 2, and "de" set again. "count" stays
        // English throughout because the German application catalog lacks it, while the heading
        // turns German.
        EXPECT_EQ(seen,
                  (std::vector<std::string>{"one item|Settings", "one item|Einstellungen",
                                            "\u20682\u2069 items|Einstellungen", "\u20682\u2069 items|Einstellungen"}));
    });
}

TEST(Lookup, StripIsolationMarks) {
    // The empty pair before "!" goes as well, and the space in front of it stays.
    EXPECT_EQ(l10n_strip_isolation_marks("Hello \u2068Ann\u2069 \u2068\u2069!"), "Hello Ann !");
}

TEST(Lookup, FrameworkKeyAccessors) {
    EXPECT_EQ(vuro_localization::key::vuro_select_all, "vuro_select_all");
    // The accessor yields a message with only its key set. Its null catalog means the key is
    // looked up without a named catalog.
    const LocalizedMessage message = res::str::vuro_theme_dark();
    EXPECT_EQ(message.key, "vuro_theme_dark");
    EXPECT_TRUE(message.args.empty());
    EXPECT_EQ(message.catalog, nullptr);
}

}  // namespace
}  // namespace lookup_test
}  // namespace vuro
