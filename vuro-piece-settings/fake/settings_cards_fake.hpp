// The settings cards' native half for tests: records what each call asked
// for, and measures a card's text block as the test says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vuro/xaml/settings_cards.h"

namespace vuro::settings::testing {

struct FakeCard {
    std::string title;
    std::string subtitle;
    std::uint32_t glyph = 0;
    bool clickable = false;
    bool critical = false;
    std::uint64_t context = 0;
    VuroSettingsClick on_click = nullptr;
    int text_updates = 0;
    double text_left = -1, text_top = -1, text_width = -1, text_height = -1;
};

struct FakeCards {
    std::vector<FakeCard> cards;  // a card's handle is its index + 1
    double text_width = 100;      // what a measure answers
    double text_height = 20;
    std::vector<double> measured_widths;
    std::vector<std::string> sidebar_symbols;
};

FakeCards& fake_cards();
FakeCard& fake_card(VuroXamlHandle handle);

}  // namespace vuro::settings::testing
