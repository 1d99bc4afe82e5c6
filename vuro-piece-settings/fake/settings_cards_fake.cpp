/*
 * Replaces the native card calls with one record shared by the whole process, which tests read and
 * adjust through `fake_cards`. Creating a card appends an entry and hands out its position as the
 * handle, by which later calls find it again.
 */
#include "settings_cards_fake.hpp"

namespace vuro::settings::testing {

FakeCards& fake_cards() {
    static FakeCards cards;
    return cards;
}

// Handle 1 is index 0. A null or unknown handle makes `at` throw, and the reference is good only
// until another card is added.
FakeCard& fake_card(VuroXamlHandle handle) {
    return fake_cards().cards.at(reinterpret_cast<std::uintptr_t>(handle) - 1);
}

}  // namespace vuro::settings::testing

using vuro::settings::testing::fake_card;
using vuro::settings::testing::fake_cards;

extern "C" {

VuroXamlHandle vuro_settings_xaml_card_new(const char* title, const char* subtitle, uint32_t glyph, int32_t clickable,
                                           int32_t critical, uint64_t context, VuroSettingsClick on_click) {
    fake_cards().cards.push_back(
        {title ? title : "", subtitle ? subtitle : "", glyph, clickable != 0, critical != 0, context, on_click});
    // The size after the append, so the first card gets 1 and no card has a null handle.
    return reinterpret_cast<VuroXamlHandle>(fake_cards().cards.size());
}

void vuro_settings_xaml_card_measure(VuroXamlHandle, double width, double* out_width, double* out_height) {
    fake_cards().measured_widths.push_back(width);
    *out_width = fake_cards().text_width;
    *out_height = fake_cards().text_height;
}

void vuro_settings_xaml_card_layout(VuroXamlHandle handle, double left, double top, double width, double height) {
    // Ignores unknown handles instead of throwing: with 2 cards, handle 3 is dropped.
    if (handle == nullptr || reinterpret_cast<std::uintptr_t>(handle) > fake_cards().cards.size()) return;
    auto& card = fake_card(handle);
    card.text_left = left;
    card.text_top = top;
    card.text_width = width;
    card.text_height = height;
}

void vuro_settings_xaml_card_set_text(VuroXamlHandle handle, const char* title, const char* subtitle) {
    auto& card = fake_card(handle);
    card.title = title ? title : "";
    card.subtitle = subtitle ? subtitle : "";
    ++card.text_updates;
}

void vuro_settings_xaml_sidebar_symbols(VuroXamlHandle, const char* symbols) {
    fake_cards().sidebar_symbols.emplace_back(symbols ? symbols : "");
}

}  // extern "C"
