// Element hiding: the page script injected into every frame, and the
// browser's answers to its two messages. A "page" message asks for the page's
// own hiding rules; an "ids" message reports class names and ids seen in the
// page and asks for the generic rules they match.
//
// Invariant: a selector that could close the style rule it is put in, open
// another, or hide text in a comment ("{", "}", ";", "@", "/*", "*/") never
// reaches the page, whichever list it came from.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pellix/adblock/blocker/blocker.hpp"

namespace pellix {

inline constexpr std::string_view kElementHidingChannel = "vuroAdblock";
inline constexpr std::size_t kMaxReportedNames = 2000;

// The page's hiding resources; empty when its site has no engines.
CosmeticResources adblock_cosmetic_resources(const Blocker& blocker, std::string_view page_url);

// The compact JSON reply to one script message, or none (no reply).
std::optional<std::string> adblock_element_hiding_answer(const Blocker& blocker, std::string_view message);

// Whether a selector can be placed before "{display:none!important}" safely.
bool adblock_selector_is_safe(std::string_view selector);

// The page script, injected at document start into every frame.
std::string_view adblock_element_hiding_script();

}  // namespace pellix
