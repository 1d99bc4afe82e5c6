// Locale choice: VURO_LOCALE, the preferred list, negotiation against the
// catalogs, the per-set bundle fallback with the Chinese aliases, and the
// right-to-left hand-off at start-up.
#include <gtest/gtest.h>

#include "l10n_test_support.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/reactive/effect.hpp"

namespace vuro {
namespace locale_choice_test {
namespace {

using testing::on_fresh_locale_thread;

// Checks how a starting locale is picked and how a locale code then leads to a bundle. Codes come
// from VURO_LOCALE, the preferred list or l10n_set_locale. Installing the application catalog
// negotiates a code and hands it to a callback; finding a bundle for a code is a separate step
// that also knows the Chinese aliases. Locale state is per thread and made on first use, so each
// test body runs on a fresh thread, and the tests add preferred locales before they install the
// catalog.
constexpr CatalogEntry kThirteen[] = {
    {"ar", "hello = مرحبا\n"},   {"de", "hello = Hallo\n"}, {"en", "hello = Hello\n"},  {"es", "hello = Hola\n"},
    {"fr", "hello = Salut\n"},   {"hi", "hello = नमस्ते\n"},  {"id", "hello = Halo\n"},   {"it", "hello = Ciao\n"},
    {"ja", "hello = やあ\n"},    {"ko", "hello = 안녕\n"},  {"pt-BR", "hello = Olá\n"}, {"ru", "hello = Привет\n"},
    {"zh-CN", "hello = 你好\n"},
};

// Reads the signal without subscribing, so a check made inside an effect would not cause it to run
// again.
std::string current_locale() { return l10n_locale_signal().get_untracked(); }

// Installs the thirteen-locale catalog as the application does at start-up
// and answers the locale handed to the right-to-left step.
std::string start_up(std::vector<std::string> preferred = {}) {
    // Has to come before the install, which is where the list is negotiated.
    l10n_add_preferred_locales(preferred);
    std::string handed;
    l10n_install_app_catalog("en", kThirteen, [&](std::string_view chosen) { handed = chosen; });
    // The callback must have run by the time the install returns, and with the same code the
    // signal now holds.
    EXPECT_EQ(handed, current_locale());
    return handed;
}

struct EnvCase {
    const char* env;
    // The locale before a catalog is installed: normalised, but not yet checked against any
    // bundle, so "xx" is still "xx".
    const char* initial;
    // The locale after negotiation, given that the preferred list holds "fr".
    const char* chosen;
};

TEST(LocaleChoice, EnvironmentOverride) {
    // For "xx" the result is "en", not "fr": the variable takes the place of the preferred list
    // instead of heading it, so a failed match goes straight to the default. "ar-EG" keeps its
    // region although only "ar" has a bundle.
    const EnvCase cases[] = {
        {"pt_BR", "pt-BR", "pt-BR"},
        {"xx", "xx", "en"},
        {"de-XA", "de-XA", "de-XA"},
        {"ar_EG", "ar-EG", "ar-EG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env);
        on_fresh_locale_thread(
            [&] {
                EXPECT_EQ(current_locale(), c.initial);
                EXPECT_EQ(start_up({"fr"}), c.chosen);  // the variable wins over the preferred list
            },
            c.env);
    }
    on_fresh_locale_thread([] {
        EXPECT_EQ(current_locale(), "en");
        EXPECT_EQ(start_up(), "en");
    });
    // "xx" matches nothing, then "fr_CA" matches through "fr". The code kept is the normalised
    // request, not the code of the bundle that matched.
    on_fresh_locale_thread([] { EXPECT_EQ(start_up({"xx", "fr_CA", "de"}), "fr-CA"); });
    on_fresh_locale_thread([] { EXPECT_EQ(start_up({"xx", "zh-Hans", "ja"}), "ja"); });  // no alias in negotiation
}

TEST(LocaleChoice, PreferredListKeepsOrderWithoutDuplicates) {
    on_fresh_locale_thread([] {
        l10n_add_preferred_locales(std::vector<std::string>{"xx", "de"});
        l10n_add_preferred_locales(std::vector<std::string>{"de", "fr"});
        std::string handed;
        l10n_install_app_catalog("en", kThirteen, [&](std::string_view chosen) { handed = chosen; });
        // "xx" has no bundle, so "de" is next in line and wins over "fr", which was added later.
        EXPECT_EQ(handed, "de");
    });
}

TEST(LocaleChoice, Negotiation) {
    on_fresh_locale_thread([] {
        const BundleSet app = l10n_build_bundle_set(kThirteen);
        const BundleSet framework = l10n_build_bundle_set(l10n_framework_catalog());
        const BundleSet empty;
        // The framework set is passed each time, so the cases differ only in their candidates and
        // in whether the application set is empty.
        const auto negotiate = [&](std::vector<std::string> candidates, const BundleSet& set) {
            return l10n_negotiate_locale(std::move(candidates), set, framework).value_or("<none>");
        };
        EXPECT_EQ(negotiate({"en-US-u-ca-buddhist"}, app), "en-US-u-ca-buddhist");
        EXPECT_EQ(negotiate({"en_GB"}, app), "en-GB");
        // Together with the next check this shows when the framework set counts: its "zh" would
        // match, but it is consulted only when the application set is empty.
        EXPECT_EQ(negotiate({"zh-Hans"}, app), "<none>");
        EXPECT_EQ(negotiate({"zh-Hans"}, empty), "zh-Hans");  // the framework set has "zh"
        EXPECT_EQ(negotiate({"pt-PT"}, empty), "<none>");
        // A pseudo-locale is accepted even though no set has a "qq" bundle.
        EXPECT_EQ(negotiate({"pt-PT", "qq-XA"}, empty), "qq-XA");
        EXPECT_EQ(negotiate({}, app), "<none>");
    });
}

TEST(LocaleChoice, BundleForLocale) {
    on_fresh_locale_thread([] {
        const BundleSet app = l10n_build_bundle_set(kThirteen);
        const BundleSet framework = l10n_build_bundle_set(l10n_framework_catalog());
        const auto code_of = [](const BundleSet& set, std::string_view code) -> std::string {
            const fluent::FluentBundle* bundle = l10n_bundle_for_locale(set, code);
            return bundle ? bundle->locale() : "<none>";
        };
        EXPECT_EQ(code_of(app, "pt-BR"), "pt-BR");
        EXPECT_EQ(code_of(app, "en-US-u-ca-buddhist"), "en");
        EXPECT_EQ(code_of(app, "pt-BR-u-nu-latn"), "pt-BR");
        EXPECT_EQ(code_of(app, "zh-Hans"), "zh-CN");
        EXPECT_EQ(code_of(app, "zh-Hans-CN"), "zh-CN");
        EXPECT_EQ(code_of(app, "zh-SG"), "zh-CN");
        EXPECT_EQ(code_of(app, "zh-TW"), "<none>");
        // Fallback only drops subtags. A bare language is not widened to a regional bundle, so
        // "pt" does not reach "pt-BR".
        EXPECT_EQ(code_of(app, "pt"), "<none>");
        EXPECT_EQ(code_of(framework, "zh-TW"), "zh");
        EXPECT_EQ(code_of(framework, "zh-CN"), "zh");
        EXPECT_EQ(code_of(framework, "ar-EG"), "ar");
    });
}

TEST(LocaleChoice, SetLocaleNormalisesAndAlwaysNotifies) {
    on_fresh_locale_thread([] {
        int handed = 0;
        l10n_install_app_catalog("en", kThirteen, [&](std::string_view) { ++handed; });
        int runs = 0;
        reactive_effect_new(
            [&] {
                (void)l10n_locale_signal().get();
                ++runs;
            },
            0);
        l10n_set_locale("fr_FR");
        // Draining after each change gives each one its own effect run to count.
        reactive_drain();
        EXPECT_EQ(current_locale(), "fr-FR");
        l10n_set_locale("fr-FR");
        reactive_drain();
        // One run at creation and one for each of the two calls, although the second sets the code
        // already in place.
        EXPECT_EQ(runs, 3);
        EXPECT_EQ(handed, 1);  // the right-to-left step belongs to start-up only

        l10n_set_locale("zh-Hans");  // not negotiated: lookups find zh-CN through the alias
        EXPECT_EQ(l10n_framework_text("hello"), "你好");
        l10n_set_locale("zh-TW");  // no app bundle: the default locale answers
        EXPECT_EQ(l10n_framework_text("hello"), "Hello");
        EXPECT_EQ(l10n_framework_text("vuro_copy"), "复制");  // framework "zh" by language
    });
}

TEST(LocaleChoice, InstallingAgainReplacesTheAppCatalog) {
    on_fresh_locale_thread([] {
        static constexpr CatalogEntry kOther[] = {{"en", "bye = Bye\n"}, {"de", "bye = Tschüss\n"}};
        l10n_add_preferred_locales(std::vector<std::string>{"de"});
        l10n_install_app_catalog("en", kThirteen, nullptr);
        EXPECT_EQ(l10n_framework_text("hello"), "Hallo");
        l10n_install_app_catalog("en", kOther, nullptr);
        // A key only the replaced catalog had now shows its marker, so nothing of the first
        // install is left behind.
        EXPECT_EQ(l10n_framework_text("hello"), "\u27E8hello\u27E9");
        EXPECT_EQ(l10n_framework_text("bye"), "Tschüss");
    });
}

}  // namespace
}  // namespace locale_choice_test
}  // namespace vuro
