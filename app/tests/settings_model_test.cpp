#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser_fixture.hpp"
#include "catalog/browser_catalog.hpp"
#include "pellix/preferences/keys.hpp"
#include "settings/settings_model.hpp"
#include "view_fixture.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/settings/settings_surface.hpp"
#include "vuro/testing/support.hpp"

namespace pellix {
namespace settings_model_test {
namespace {

using testing::BrowserTest;
using testing::ViewTree;
namespace vs = vuro::settings;

class SettingsModelTest : public BrowserTest {
protected:
    static const vs::SettingsRow& row(const vs::Preferences& model, std::string_view id) {
        for (const auto& section : model.sections) {
            for (const auto& group : section.groups) {
                for (const auto& r : group.rows) {
                    if (r.element_id && r.element_id->text == id) return r;
                }
            }
        }
        ADD_FAILURE() << "no row " << id;
        static const vs::SettingsRow none;
        return none;
    }
    static std::string pref(std::string_view key) { return "pref:" + std::string(key); }
    static const vs::SettingsChoice& choice(const vs::Preferences& model, std::string_view key) {
        return std::get<vs::SettingsChoice>(row(model, pref(key)).kind);
    }
    // Runs `body` with the model built over the browser's catalog, in English
    // until the body picks another language.
    template <class F>
    void with_model_in_catalog(F&& body) {
        vuro::testing::ScopedEnv env;
        env.assign("VURO_LOCALE", std::nullopt);
        on_browser_thread([&] {
            vuro::l10n_set_app_catalog(kBrowserDefaultLocale, browser_catalog());
            ViewTree tree;
            const vs::Preferences model = library_settings_model_build();
            body(model);
            vuro::l10n_set_locale("en");
            vs::settings_forget_thread_state();
        });
    }
};

TEST_F(SettingsModelTest, SectionsComeInOrderWithTheirRows) {
    on_browser_thread([&] {
        ViewTree tree;  // the General section asks the tree for the platform's capabilities
        const vs::Preferences model = library_settings_model_build();
        ASSERT_EQ(model.sections.size(), 4u);
        std::vector<std::string> ids;
        std::vector<std::size_t> rows;
        for (const auto& section : model.sections) {
            ids.push_back(section.id);
            std::size_t count = 0;
            for (const auto& group : section.groups) count += group.rows.size();
            rows.push_back(count);
        }
        EXPECT_EQ(std::vector<std::string>(ids.begin() + 1, ids.end()),
                  (std::vector<std::string>{"search", "browsing", "privacy"}));
        EXPECT_EQ(std::vector<std::size_t>(rows.begin() + 1, rows.end()), (std::vector<std::size_t>{4, 11, 8}));
        EXPECT_EQ(choice(model, kPrefSearchEngine.key).labels.size(), 15u);
        EXPECT_EQ(choice(model, kPrefUserAgent.key).labels.size(), 9u);
        EXPECT_EQ(choice(model, kPrefZoom.key).labels.size(), 11u);
        EXPECT_EQ(std::get<vs::SettingsAction>(row(model, "clear_bookmarks").kind).critical, true);
        ASSERT_TRUE(model.about_info);
        EXPECT_EQ(model.about_info->version, "2.0.0");
        EXPECT_EQ(model.about_info->build, "244");
        EXPECT_EQ(library_settings_languages().size(), 13u);

        library_settings_model();
        const auto installed = vs::settings_installed_state();
        ASSERT_TRUE(installed);
        EXPECT_EQ(installed->sections.size(), 4u);
        vs::settings_forget_thread_state();
    });
}

// The choices' catalog labels follow a language picked while the browser
// runs (they stayed in the start-up language); a preset's name stays.
TEST_F(SettingsModelTest, ChoiceLabelsFollowTheLanguage) {
    with_model_in_catalog([&](const vs::Preferences& model) {
        const auto first_label = [&](std::string_view key) {
            return vuro::pieces::struct_piece_text_resolve(choice(model, key).labels.front());
        };
        const std::string agent = first_label(kPrefUserAgent.key);
        const std::string zoom = first_label(kPrefZoom.key);
        vuro::l10n_set_locale("fr");
        EXPECT_EQ(first_label(kPrefTabsCloseAfter.key), "Manuellement");
        EXPECT_NE(first_label(kPrefUserAgent.key), agent);
        EXPECT_EQ(first_label(kPrefZoom.key), zoom);
        vuro::l10n_set_locale("en");
        EXPECT_EQ(first_label(kPrefTabsCloseAfter.key), "Manually");
    });
}

// The About window's own lines are in the browser's language: an English
// copyright line stood in every language, and read backwards in Arabic's
// right-to-left paragraph ("The Pellix authors 2026 ©").
TEST_F(SettingsModelTest, TheAboutLinesAreInTheLanguage) {
    with_model_in_catalog([&](const vs::Preferences& model) {
        ASSERT_TRUE(model.about_info && model.about_info->copyright && model.about_info->tagline);
        const auto shown = [](const vuro::pieces::PieceText& text) {
            return vuro::l10n_strip_isolation_marks(vuro::pieces::struct_piece_text_resolve(text));
        };
        EXPECT_EQ(shown(*model.about_info->copyright), "© 2026 The Pellix authors");
        vuro::l10n_set_locale("fr");
        EXPECT_EQ(shown(*model.about_info->copyright), "© 2026 Les auteurs de Pellix");
        vuro::l10n_set_locale("ar");
        EXPECT_EQ(shown(*model.about_info->copyright), "© 2026 مؤلفو Pellix");
        EXPECT_EQ(shown(*model.about_info->tagline), "متصفح ويب سريع وخاص.");
    });
}

TEST_F(SettingsModelTest, AStoredValueNoChoiceHoldsShowsTheFirstChoiceButTheLevelShowsLight) {
    on_browser_thread([&] {
        ViewTree tree;  // the General section asks the tree for the platform's capabilities
        struct Case {
            std::string_view key;
            std::size_t expected;
        };
        vuro::prefs_string_set(kPrefSearchEngine, "removed-engine");
        vuro::prefs_i64_signal(kPrefTabsCloseAfter).set(3);
        vuro::prefs_i64_signal(kPrefZoom).set(60);
        vuro::prefs_string_set(kPrefUserAgent, "gone");
        for (const char* stored : {"Strong", " strong", "", "nonsense"}) {
            vuro::prefs_string_set(kPrefBlockingLevel, stored);
            const vs::Preferences model = library_settings_model_build();
            for (const Case& c :
                 {Case{kPrefSearchEngine.key, 0}, Case{kPrefTabsCloseAfter.key, 0}, Case{kPrefZoom.key, 0},
                  Case{kPrefUserAgent.key, 0}, Case{kPrefBlockingLevel.key, 1}}) {
                EXPECT_EQ(choice(model, c.key).selected.get_untracked(), c.expected) << c.key << " with " << stored;
            }
        }
        vuro::prefs_string_set(kPrefBlockingLevel, "aggressive");
        EXPECT_EQ(choice(library_settings_model_build(), kPrefBlockingLevel.key).selected.get_untracked(), 3u);
    });
}

TEST_F(SettingsModelTest, CustomRowsShowOnlyWhileTheirChoiceIsCustom) {
    on_browser_thread([&] {
        ViewTree tree;  // the General section asks the tree for the platform's capabilities
        const vs::Preferences model = library_settings_model_build();
        const auto& search = row(model, pref(kPrefSearchCustom.key));
        const auto& agent = row(model, pref(kPrefUserAgentCustom.key));
        EXPECT_FALSE(vs::row_is_visible(search));
        EXPECT_FALSE(vs::row_is_visible(agent));
        vuro::prefs_string_set(kPrefSearchEngine, "custom");
        EXPECT_TRUE(vs::row_is_visible(search));
        EXPECT_FALSE(vs::row_is_visible(agent));
        vuro::prefs_string_set(kPrefUserAgent, "custom");
        EXPECT_TRUE(vs::row_is_visible(agent));

        // The picker writes the chosen value back.
        choice(model, kPrefBlockingLevel.key).selected.set(2);
        settle();
        EXPECT_EQ(vuro::prefs_string_signal(kPrefBlockingLevel).get_untracked(), "strong");
    });
}

}  // namespace
}  // namespace settings_model_test
}  // namespace pellix
