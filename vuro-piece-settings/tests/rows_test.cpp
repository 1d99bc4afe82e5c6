// Preference-bound rows: a change in the control writes the preference, a
// change of the preference moves the control, and a choice writes nothing
// until the user picks.
#include "settings_fixture.hpp"
#include "vuro/settings/row_render.hpp"
#include "vuro/settings/settings_row.hpp"

namespace vuro::settings::testing {
namespace rows_test {
namespace {

// Each key pairs a stored name with a function giving the default, and the tests lean on those
// defaults: false is what the toggle returns to, "ddg" is the engine when nothing is stored, and
// 100 is a zoom level the picker offers.
constexpr PrefKey<bool> kFlag{"test.flag", [] { return false; }};
constexpr PrefKey<std::string> kEngine{"test.engine", [] { return std::string("ddg"); }};
constexpr PrefKey<std::int64_t> kZoom{"test.zoom", [] { return std::int64_t{100}; }};

using RowsTest = SettingsTest;

TEST_F(RowsTest, ToggleRowWritesItsPreferenceAndFollowsIt) {
    const SettingsRow row = owned([] { return pref_toggle_row(kFlag, piece_l10n_message_new("vuro_ok")); });
    mount(row_render(nullptr, row));
    const NodeId toggle = find_one("vuro.toggle");

    // First direction, from control to preference. The store keeps text, so switching on is
    // written as "true".
    send(toggle, PieceEvent{PieceEvent::ToggleChanged{1}});
    EXPECT_EQ(store->values["test.flag"], "true");

    // Second direction, from preference to control. Setting the signal queues the effect, and the
    // drain lets it send the toggle its new state.
    prefs_bool_signal(kFlag).set(false);
    reactive_drain();
    const auto flags = updates_of<FlagUpdate>();
    ASSERT_FALSE(flags.empty());
    EXPECT_FALSE(flags.back().which);
    EXPECT_EQ(flags.back().value, 0);
    // Uses count because operator[] would insert the missing key and so spoil the check.
    EXPECT_EQ(store->values.count("test.flag"), 0u) << "the default is removed from the store";
}

TEST_F(RowsTest, ChoiceRowStartsAtTheStoredValueAndWritesOnlyWhenPicked) {
    struct Case {
        std::optional<std::string> stored;
        std::size_t initial;
    };
    // Pairs the stored text with the index expected at the start. With nothing stored the default
    // "ddg" gives 0, "bing" gives 1, text no option holds falls back to 0, and "dup", which two
    // options hold, gives 2, the first of them.
    const Case cases[] = {{std::nullopt, 0}, {"bing", 1}, {"unknown", 0}, {"dup", 2}};
    for (const Case& c : cases) {
        store->values.clear();
        if (c.stored) store->values["test.engine"] = *c.stored;
        // Writing to the map goes round the preference's signal, which may still hold the previous
        // case's value, so the signal is set to match.
        prefs_string_signal(kEngine).set(c.stored.value_or("ddg"));
        reactive_drain();
        // Taken after the drain, so that writes caused by setting the signal count as the starting
        // state and not as the row's doing.
        const std::map<std::string, std::string> before = store->values;
        const SettingsRow row = owned([] {
            return pref_choice_row(kEngine, piece_l10n_message_new("vuro_ok"),
                                   {{"ddg", "DuckDuckGo"}, {"bing", "Bing"}, {"dup", "First"}, {"dup", "Second"}});
        });
        const auto& choice = std::get<SettingsChoice>(row.kind);
        EXPECT_EQ(choice.selected.get_untracked(), c.initial) << c.stored.value_or("none");
        // Gives effects queued by building the row their chance to write. One that wrote its
        // starting index back would replace "unknown" with the first option's value and lose what
        // was stored.
        reactive_drain();
        EXPECT_EQ(store->values, before) << "building the row writes nothing";
    }
}

TEST_F(RowsTest, PickerAndPreferenceFollowEachOther) {
    const SettingsRow row = owned([] {
        return pref_choice_row_i64(kZoom, piece_l10n_message_new("vuro_ok"),
                                   {{90, "90%"}, {100, "100%"}, {125, "125%"}});
    });
    // The row gets its id from the preference's own name, with no id given by the caller.
    EXPECT_EQ(row.element_id->text, "pref:test.zoom");
    mount(row_render(nullptr, row));
    const NodeId picker = find_one("vuro.picker");

    // The event carries a position, not a value: index 2 is the option 125, and that number is
    // what gets stored, as text.
    send(picker, PieceEvent{PieceEvent::ItemSelected{2}});
    EXPECT_EQ(store->values["test.zoom"], "125");

    prefs_i64_set(kZoom, 90);
    reactive_drain();
    // The row was handed to row_render by copy or reference, yet its signal is a handle to shared
    // state, so reading it here shows what the mounted picker follows. The value 90 sits at index
    // 0.
    EXPECT_EQ(std::get<SettingsChoice>(row.kind).selected.get_untracked(), 0u);
    const auto choices = updates_of<ChoiceUpdate>();
    ASSERT_FALSE(choices.empty());
    EXPECT_EQ(std::get<ChoiceUpdate::Selected>(choices.back().value).index, 0u);

    prefs_i64_set(kZoom, 333);  // no option holds it: the selection stays
    reactive_drain();
    EXPECT_EQ(std::get<SettingsChoice>(row.kind).selected.get_untracked(), 0u);
}

TEST_F(RowsTest, TextRowWritesWhatIsTyped) {
    constexpr PrefKey<std::string> kHome{"test.home", [] { return std::string(); }};
    // Starts the preference at its empty default, so that the typed text is a real change.
    prefs_string_signal(kHome).set("");
    reactive_drain();
    const SettingsRow row = owned([&] { return pref_text_row(kHome, piece_l10n_message_new("vuro_ok")); });
    mount(row_render(nullptr, row));
    // One text event is enough to store the text; no separate commit is sent.
    send(find_one("vuro.text_field"), PieceEvent{PieceEvent::TextChanged{"https://example.org"}});
    EXPECT_EQ(store->values["test.home"], "https://example.org");
}

}  // namespace
}  // namespace rows_test
}  // namespace vuro::settings::testing
