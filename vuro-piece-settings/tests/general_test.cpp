// The General section: the stored appearance and locale are applied once
// per thread, follow later changes, and the section's texts follow the locale.
#include "settings_fixture.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/core/direction.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/prefs/framework_keys.hpp"
#include "vuro/settings/card_row.hpp"
#include "vuro/settings/general_section.hpp"
#include "vuro/settings/settings_window.hpp"
#include "vuro/testing/support.hpp"

namespace vuro::settings::testing {
namespace general_test {
namespace {

// The order matters to the tests: the picker puts System in front, so English is option 1 and
// Français option 2.
const LanguageList kLanguages{{"en", "English"}, {"fr", "Français"}};

class GeneralTest : public SettingsTest {
protected:
    // Removes overrides from the environment and puts both preferences at a known start. The drain
    // lets pending effects run before the store is cleared, so that what a test finds there was
    // written by the test.
    GeneralTest() {
        env.unset("VURO_THEME").unset("VURO_LOCALE");
        prefs_choice_signal(kPrefAppearance).set(2);
        prefs_string_signal(kPrefLocale).set("");
        reactive_drain();
        store->values.clear();
    }
    // Locale and direction are shared beyond the fixture, so they are reset for whichever test
    // runs next.
    ~GeneralTest() override {
        l10n_set_locale("en");
        app_set_rtl_for_locale(0);
    }

    vuro::testing::ScopedEnv env;
};

// The section is built twice on purpose: the second build must not apply the stored values again.
// The stored choice 1 reaches the toolkit as theme 2, so the two numberings differ.
TEST_F(GeneralTest, StoredAppearanceAndLocaleApplyOnceWhenTheSectionIsBuilt) {
    prefs_choice_signal(kPrefAppearance).set(1);
    prefs_string_signal(kPrefLocale).set("fr");
    reactive_drain();
    owned([] { return general_section(kLanguages); });
    owned([] { return general_section(kLanguages); });
    EXPECT_EQ(l10n_locale_signal().get_untracked(), "fr");
    EXPECT_EQ(fake->calls_of("tk_set_theme"), std::vector<std::string>{"tk_set_theme(2)"}) << "dark, once";
    // The startup locale is remembered from before "fr" was applied; picking System relies on it
    // to find the way back.
    EXPECT_EQ(settings_startup_locale(), "en");

    prefs_string_signal(kPrefLocale).set("");  // System: back to the startup locale
    reactive_drain();
    EXPECT_EQ(l10n_locale_signal().get_untracked(), "en");
}

// The windows read in the picked language's direction at once; System
// returns to the startup language's.
TEST_F(GeneralTest, PickingALanguageTurnsTheLayoutDirectionWithIt) {
    owned([] { return general_section(kLanguages); });
    prefs_string_signal(kPrefLocale).set("ar");
    reactive_drain();
    EXPECT_TRUE(app_is_rtl());
    // Comparing the whole list also shows that building the section with no stored locale sent no
    // direction call.
    EXPECT_EQ(fake->calls_of("tk_set_layout_direction"), std::vector<std::string>{"tk_set_layout_direction(true)"});
    prefs_string_signal(kPrefLocale).set("");
    reactive_drain();
    EXPECT_FALSE(app_is_rtl());
    EXPECT_EQ(fake->calls_of("tk_set_layout_direction").back(), "tk_set_layout_direction(false)");
}

TEST_F(GeneralTest, OverridesKeepTheStoredValuesFromBeingApplied) {
    env.set("VURO_LOCALE", "de");
    prefs_string_signal(kPrefLocale).set("fr");
    reactive_drain();
    owned([] { return general_section(kLanguages); });
    // Neither value takes effect here: the override holds back the stored "fr", and the section
    // does not apply "de" itself.
    EXPECT_EQ(l10n_locale_signal().get_untracked(), "en");
    prefs_string_signal(kPrefLocale).set("ja");
    reactive_drain();
    EXPECT_EQ(l10n_locale_signal().get_untracked(), "ja") << "later changes still apply";
    prefs_choice_signal(kPrefAppearance).set(0);
    reactive_drain();
    EXPECT_EQ(fake->calls_of("tk_set_theme").back(), "tk_set_theme(1)") << "picking Light applies it at once";
}

TEST_F(GeneralTest, LanguageRowOffersSystemFirstAndPickingALanguageRetitlesThePage) {
    const SettingsSection section = owned([] { return general_section(kLanguages); });
    ASSERT_EQ(section.groups.size(), 1u);
    ASSERT_EQ(section.groups[0].rows.size(), 2u);
    const SettingsRow& language = section.groups[0].rows[1];
    EXPECT_EQ(language.element_id->text, "language_picker");
    EXPECT_EQ(section.groups[0].rows[0].element_id->text, "theme_picker");
    EXPECT_TRUE(std::get<SettingsChoice>(section.groups[0].rows[0].kind).segmented);

    const SharedPreferencesState state = owned([&] { return install(Preferences{}.section(section)); });
    mount(section_page(state, state->sections.front(), true));
    // The pickers are found in row order, theme first and language second.
    const auto pickers = find_all(root, "vuro.picker");
    ASSERT_EQ(pickers.size(), 2u);
    // Option 2 is Français, since System takes 0 and English 1. The stored value is the language
    // code, not the option's index.
    send(pickers[1], PieceEvent{PieceEvent::ItemSelected{2}});
    EXPECT_EQ(store->values["vuro.locale"], "fr");
    EXPECT_EQ(l10n_locale_signal().get_untracked(), "fr");

    // Other cards may be retitled by the same change, so one matching update among them is enough.
    bool retitled = false;
    for (const CardText& text : updates_of<CardText>()) retitled = retitled || text.title == "Langue";
    EXPECT_TRUE(retitled) << "the Language card's title follows the locale";
    const auto options = updates_of<ChoiceUpdate>();
    bool system_translated = false;
    // Updates of other sorts are passed over, and an empty option list is ruled out before its
    // first entry is read.
    for (const ChoiceUpdate& update : options)
        if (const auto* texts = std::get_if<ChoiceUpdate::Options>(&update.value))
            system_translated = system_translated || (!texts->options.empty() && texts->options[0] != "System");
    EXPECT_TRUE(system_translated) << "the System option is a localized text";
}

}  // namespace
}  // namespace general_test
}  // namespace vuro::settings::testing
