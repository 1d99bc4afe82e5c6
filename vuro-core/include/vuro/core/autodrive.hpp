// A small built-in script runner for demonstrations and quick checks: each
// command of a ";"-separated script taps, presses, drags, types, sets,
// toggles or selects an element by its element id, or saves a snapshot of
// the main window ("shot:<path>"). Every command turns into node events that
// go through the tree driver like native input, so the effects of one
// command are visible to the next. Ids that match nothing and failed
// snapshots are logged; the script goes on.
#pragma once

#include <cstdint>
#include <string_view>

namespace vuro {

void app_autodrive(std::string_view script);

// The select index: an optional sign then digits; anything else is -1.
std::int64_t app_autodrive_index(std::string_view text);

}  // namespace vuro
