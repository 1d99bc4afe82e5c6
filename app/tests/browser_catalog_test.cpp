// The browser's catalog: thirteen languages that parse cleanly, define exactly
// English's keys with English's placeables, and resolve through the
// localization layer, including the keys the browser code already asks for.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "browser/library_notice.hpp"
#include "browser/prompts.hpp"
#include "catalog/browser_catalog.hpp"
#include "library/library_store.hpp"
#include "pellix/adblock/lib/level_setting.hpp"
#include "vuro/localization/fluent_parser.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/testing/support.hpp"

namespace pellix {
namespace browser_catalog_test {
namespace {

using Variables = std::set<std::string>;

// Declared ahead because the two overloads call each other: a pattern holds expressions in its
// placeables, and an expression holds patterns in its variants.
void collect_variables(const vuro::fluent::Pattern& pattern, Variables& out);
// Adds to `out` and never clears it, so one set gathers a whole message. A select on `n` whose
// variants show `n` again still gives the single entry "n".
void collect_variables(const vuro::fluent::Expression& e, Variables& out) {
    if (e.kind == vuro::fluent::Expression::Kind::VariableReference) out.insert(e.text);
    if (e.inner) collect_variables(*e.inner, out);
    for (const auto& variant : e.variants) collect_variables(variant.value, out);
    // Named arguments are literals, without variables.
    if (e.arguments)
        for (const auto& argument : e.arguments->positional) collect_variables(argument, out);
}
void collect_variables(const vuro::fluent::Pattern& pattern, Variables& out) {
    for (const auto& element : pattern.elements)
        if (element.placeable) collect_variables(*element.placeable, out);
}

// Message id -> the variables its value uses anywhere (every variant).
std::map<std::string, Variables> shape_of(std::string_view ftl) {
    // Syntax errors are not looked at here. A caller that cares reads `errors` from its own parse,
    // as the thirteen languages test does.
    const vuro::fluent::Resource resource = vuro::fluent::parse_resource(ftl);
    std::map<std::string, Variables> shape;
    for (const auto& message : resource.messages) {
        Variables variables;
        if (message.value) collect_variables(*message.value, variables);
        // `emplace` keeps the first of two messages with the same id, so a duplicate leaves no
        // trace in the shape. A message without a value gets an empty set.
        shape.emplace(message.id, std::move(variables));
    }
    return shape;
}

// Every key of `wanted` is in `shape`, with the same placeables.
void expect_keys_with_placeables(const std::map<std::string, Variables>& wanted,
                                 const std::map<std::string, Variables>& shape, std::string_view absent) {
    // Looks one way: keys that `shape` has beyond `wanted` pass unnoticed, and a caller that
    // forbids them checks for them itself. Each absent key is reported, so one run lists them all.
    for (const auto& [id, variables] : wanted) {
        const auto found = shape.find(id);
        if (found == shape.end()) {
            ADD_FAILURE() << absent << id;
            continue;
        }
        // The sets are compared as a whole, so a variable left out and a variable added both fail.
        // How often a variable is used does not matter.
        EXPECT_EQ(found->second, variables) << "placeables of " << id;
    }
}

// Without an entry for the default locale the result is empty, and so is the shape made from it.
// The callers' lower bounds on the number of keys turn that into a failure, where loops over
// nothing would pass.
std::string_view english_ftl() {
    for (const vuro::CatalogEntry& entry : browser_catalog())
        if (entry.locale == kBrowserDefaultLocale) return entry.ftl;
    return {};
}

std::string_view framework_english_ftl() {
    for (const vuro::CatalogEntry& entry : vuro::l10n_framework_catalog())
        if (entry.locale == "en") return entry.ftl;
    return {};
}

// Whether the framework's own catalog serves `code`, itself or its language.
bool framework_speaks(std::string_view code) {
    // "pt-BR" gives "pt". A code without a dash, such as "de", makes `find` return npos, and
    // `substr` then yields the whole code.
    const std::string_view language = code.substr(0, code.find('-'));
    for (const vuro::CatalogEntry& entry : vuro::l10n_framework_catalog())
        if (entry.locale == code || entry.locale == language) return true;
    return false;
}

// Runs `body` with the browser's catalog installed on a fresh localization
// state (English unless VURO_LOCALE says otherwise; the test sets it).
template <class F>
void with_browser_catalog(F&& body) {
    vuro::testing::ScopedEnv env;
    // Cleared before the thread starts, so the environment of whoever runs the tests does not pick
    // the language.
    env.assign("VURO_LOCALE", std::nullopt);
    vuro::testing::on_fresh_thread([&] {
        // Installed inside the fresh thread and ahead of `body`, which may then switch locales as
        // it likes.
        vuro::l10n_set_app_catalog(kBrowserDefaultLocale, browser_catalog());
        body();
    });
}

// Fluent wraps inserted values in invisible Unicode isolation marks. With them left in, a text
// such as "1 Tab" would not equal the plain literal a test compares it with.
std::string resolve(const vuro::LocalizedMessage& message) {
    return vuro::l10n_strip_isolation_marks(vuro::l10n_resolve_text(message));
}

// An unresolved message is recognised by the angle bracket U+27E8 that opens its text, so no real
// translation may begin with that character.
bool missing(std::string_view text) { return text.starts_with("\u27e8"); }

TEST(BrowserCatalog, ThirteenLanguagesEachParseCleanlyWithEnglishsKeysAndPlaceables) {
    const std::vector<std::string_view> codes = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                 "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};
    const vuro::CatalogEntries catalog = browser_catalog();
    // The loop below indexes `codes` by position in the catalog, so the sizes must agree first.
    // The order of the table is therefore part of what is checked.
    ASSERT_EQ(catalog.size(), codes.size());
    const auto english = shape_of(english_ftl());
    // A floor, not the exact count: it guards against an English table that is empty or cut short,
    // which would make the comparisons below pass with little to compare.
    ASSERT_GT(english.size(), 200u);
    for (std::size_t k = 0; k < catalog.size(); ++k) {
        SCOPED_TRACE(catalog[k].locale);
        EXPECT_EQ(catalog[k].locale, codes[k]);
        const vuro::fluent::Resource resource = vuro::fluent::parse_resource(catalog[k].ftl);
        EXPECT_TRUE(resource.errors.empty()) << resource.errors.size() << " syntax error(s)";
        EXPECT_TRUE(resource.terms.empty());
        std::set<std::string> ids;
        const auto framework_keys = shape_of(framework_english_ftl());
        for (const auto& message : resource.messages) {
            // `second` is false when the id was already in the set. Duplicates have to be caught
            // here because `shape_of` drops them.
            EXPECT_TRUE(ids.insert(message.id).second) << "defined twice: " << message.id;
            // A framework key only where the browser words a framework text.
            EXPECT_TRUE(!message.id.starts_with("vuro_") || framework_keys.contains(message.id)) << message.id;
            EXPECT_TRUE(message.value.has_value()) << message.id;
            EXPECT_TRUE(message.attributes.empty()) << message.id;
        }
        const auto shape = shape_of(catalog[k].ftl);
        // This finds English keys the language lacks, and the loop after it finds keys English
        // lacks. Keys starting with "vuro_" are exempt from the second, as a language may word
        // framework texts that English leaves to the framework.
        expect_keys_with_placeables(english, shape, "missing: ");
        for (const auto& [id, variables] : shape)
            EXPECT_TRUE(english.contains(id) || id.starts_with("vuro_")) << "not in English: " << id;
    }
}

TEST(BrowserCatalog, EveryLanguageShowsTheFrameworksMenusAndTextsInItself) {
    // The menu bar merges a standard menu of the framework into the
    // browser's menu of the same title; a title worded otherwise shows as a
    // second menu. Where the framework has no catalog of a language, the
    // browser's own catalog words every framework text, or it would show in
    // English (menus, edit commands, the General settings, dialog buttons).
    const std::pair<std::string_view, const char*> same_menus[] = {
        {"vuro_file", "menu_file"}, {"vuro_edit", "menu_edit"}, {"vuro_view", "menu_view"}};
    const auto framework_keys = shape_of(framework_english_ftl());
    ASSERT_GT(framework_keys.size(), 50u);
    with_browser_catalog([&] {
        for (const vuro::CatalogEntry& entry : browser_catalog()) {
            SCOPED_TRACE(entry.locale);
            // Both sides of the comparison below resolve in the current locale, so it has to be
            // set before either is asked for.
            vuro::l10n_set_locale(entry.locale);
            for (const auto& [framework, own] : same_menus)
                EXPECT_EQ(vuro::l10n_framework_text(framework), resolve(vuro::piece_l10n_message_new(own)));
            // For "pt-BR" a framework catalog of "pt" is enough to stop here. A language the
            // framework lacks must word each key of the framework's English catalog, with the same
            // placeables.
            if (framework_speaks(entry.locale)) continue;
            expect_keys_with_placeables(framework_keys, shape_of(entry.ftl), "not worded: ");
        }
    });
}

TEST(BrowserCatalog, DescriptionFormCarriesTheSameTable) {
    const std::vector<vuro::AppCatalog> catalogs = browser_app_catalogs();
    ASSERT_EQ(catalogs.size(), browser_catalog().size());
    for (std::size_t k = 0; k < catalogs.size(); ++k) {
        EXPECT_EQ(catalogs[k].locale, browser_catalog()[k].locale);
        // Compares addresses, not text: both forms must point at the same storage, so an equal
        // copy of the table would fail.
        EXPECT_EQ(catalogs[k].ftl.data(), browser_catalog()[k].ftl.data());
    }
}

// One expected text. `numbers` holds the arguments by name, and stays empty for a message that
// takes none.
struct Resolved {
    const char* locale;
    const char* key;
    std::vector<std::pair<const char*, std::int64_t>> numbers;
    const char* text;
};

// The counts are picked to reach different plural forms. Russian takes its form from the last
// digits: 1 and 21 share one, 3 has another and 5 a third. French puts 0 with the singular, where
// English uses the plural.
TEST(BrowserCatalog, MessagesResolveWithTheirLanguagesPluralRules) {
    const Resolved cases[] = {
        {"en", "new_tab", {}, "New Tab"},
        {"en", "tab_count", {{"n", 1}}, "1 Tab"},
        {"en", "tab_count", {{"n", 0}}, "0 Tabs"},
        {"en", "blocked_count", {{"n", 12}}, "12 items blocked"},
        {"en", "actual_size_percent", {{"percent", 125}}, "Actual Size (125%)"},
        {"en", "clear_history_button", {}, "Clear…"},
        {"de", "new_tab", {}, "Neuer Tab"},
        {"de", "tab_count", {{"n", 1}}, "1 Tab"},
        {"de", "tab_count", {{"n", 3}}, "3 Tabs"},
        {"ru", "tab_count", {{"n", 1}}, "1 вкладка"},
        {"ru", "tab_count", {{"n", 3}}, "3 вкладки"},
        {"ru", "tab_count", {{"n", 5}}, "5 вкладок"},
        {"ru", "tab_count", {{"n", 21}}, "21 вкладка"},
        {"fr", "tab_count", {{"n", 0}}, "0 onglet"},
        {"fr", "tab_count", {{"n", 2}}, "2 onglets"},
        {"pt-BR", "new_tab", {}, "Nova aba"},
        {"zh-CN", "new_tab", {}, "新建标签页"},
        {"ja", "tab_count", {{"n", 4}}, "4 個のタブ"},
        // Arabic's own digits take Arabic's own percent sign.
        {"ar", "actual_size_percent", {{"percent", 125}}, "الحجم الفعلي (١٢٥٪)"},
        // The load's progress, a reader's name for the progress line.
        {"en", "load_progress", {{"percent", 57}}, "57%"},
        {"de", "load_progress", {{"percent", 57}}, "57 %"},
        {"ar", "load_progress", {{"percent", 57}}, "٥٧٪"},
    };
    with_browser_catalog([&] {
        for (const Resolved& c : cases) {
            SCOPED_TRACE(std::string(c.locale) + " " + c.key);
            vuro::l10n_set_locale(c.locale);
            vuro::LocalizedMessage message = vuro::piece_l10n_message_new(c.key);
            // The call returns the message with the argument added, so the result has to be
            // assigned back for several arguments to build up.
            for (const auto& [name, value] : c.numbers) message = vuro::l10n_message_arg_number(message, name, value);
            EXPECT_EQ(resolve(message), c.text);
        }
    });
}

TEST(BrowserCatalog, KeysTheBrowserCodeAsksForAreDefinedInEveryLanguage) {
    // Keys named as literals in the browser's code, beside those reached through
    // its own builders and constants below.
    std::vector<std::string> keys = {
        "new_tab",
        "private_tab",
        "visit_anyway_title",
        "visit_anyway_message",
        "visit_anyway",
        "open_app_title",
        "open_app_message",
        "open",
        "clear_history_prompt",
        "clear_history_message",
        "clear_last_hour",
        "clear_today",
        "clear_two_days",
        "clear_all_history",
        "cancel",
    };
    // The setting's words go through the browser's own mapping, so the keys checked are the ones
    // the code would ask for, even if the mapping changes.
    for (std::string_view word : {"off", "light", "strong", "aggressive", "custom"})
        keys.emplace_back(library_level_label(word));
    keys.emplace_back(kLibraryInMemoryKey);
    keys.emplace_back("library_replaced");
    // These take arguments, so they are built once by the code's own functions and resolved again
    // under each locale. A message holds its key and arguments, not a finished text.
    const std::vector<vuro::LocalizedMessage> built = {
        vuro::l10n_message_arg_string(vuro::piece_l10n_message_new("library_kept_as"), "path", "/d/library.db.x"),
        browser_download_progress_message("1 MB", "2 MB"),
        browser_blocking_ready_message(2),
        browser_list_updated_message(UpdatedUnit::Minutes, 5),
        browser_list_updated_message(UpdatedUnit::Hours, 1),
        browser_list_updated_message(UpdatedUnit::Days, 3),
    };
    with_browser_catalog([&] {
        for (const vuro::CatalogEntry& entry : browser_catalog()) {
            SCOPED_TRACE(entry.locale);
            vuro::l10n_set_locale(entry.locale);
            for (const std::string& key : keys)
                EXPECT_FALSE(missing(resolve(vuro::piece_l10n_message_new(key)))) << key;
            for (const vuro::LocalizedMessage& message : built) {
                const std::string text = resolve(message);
                EXPECT_FALSE(missing(text)) << message.key;
                // A brace left in the text points to a placeable that got no value, for instance
                // because the builder and the catalog name the argument differently.
                EXPECT_EQ(text.find('{'), std::string::npos) << message.key << ": " << text;
            }
        }
        // The loop leaves the last locale of the table in force, so English is chosen again before
        // the exact texts are compared.
        vuro::l10n_set_locale("en");
        EXPECT_EQ(resolve(vuro::piece_l10n_message_new(kLibraryInMemoryKey)), kLibraryInMemoryText);
        EXPECT_EQ(resolve(browser_download_progress_message("1 MB", "2 MB")), "1 MB of 2 MB");
        EXPECT_EQ(resolve(browser_blocking_ready_message(1)), "Using 1 filter list, kept up to date.");
        EXPECT_EQ(resolve(browser_list_updated_message(UpdatedUnit::Hours, 3)), "Updated 3 hours ago");
    });
}

TEST(BrowserCatalog, TheLibraryNoticeSaysWhatBecameOfTheLibraryAndWhereTheOldFileIs) {
    const std::filesystem::path moved = "/data/pellix/library.db.unreadable-0123456789abcdef";
    // The three cases are a file moved aside, a library kept in memory, and both at once. With
    // both, the title tells of the library in memory while the message gives the path of the old
    // file, and the driver's error is not shown.
    const struct {
        LibraryNotice notice;
        std::string_view title;
        std::string message;
    } cases[] = {
        {{moved, std::nullopt},
         "The library could not be read, so a new one was started.",
         "The old library was kept as " + moved.string() + "."},
        {{std::nullopt, "Driver: creating /ro: Read-only file system"},
         kLibraryInMemoryText,
         "Driver: creating /ro: Read-only file system"},
        {{moved, "Driver: disk I/O error"},
         kLibraryInMemoryText,
         "The old library was kept as " + moved.string() + "."},
    };
    with_browser_catalog([&] {
        vuro::l10n_set_locale("en");
        for (const auto& c : cases) {
            const ChoiceDialog dialog = library_notice_dialog(c.notice);
            EXPECT_EQ(dialog.title, c.title);
            // Stops the body here when there is no message, as the next line dereferences it.
            ASSERT_TRUE(dialog.message);
            EXPECT_EQ(vuro::l10n_strip_isolation_marks(*dialog.message), c.message);
            // The notice leaves nothing to decide, so it has a single button, and that one is the
            // default.
            ASSERT_EQ(dialog.choices.size(), 1u);
            EXPECT_EQ(dialog.choices[0].role, kChoiceRoleDefault);
        }
    });
}

}  // namespace
}  // namespace browser_catalog_test
}  // namespace pellix
