// The error page a tab shows in place of a page that could not be loaded:
// a title and a message chosen by the kind of failure, naming the site's
// host where that helps, and a try-again button. The texts follow the tab's
// load error and the locale.
#pragma once

#include <string>
#include <utility>

#include "browser/browser_state.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace pellix {

struct ErrorTexts {
    std::string title;
    std::string message;
    friend bool operator==(const ErrorTexts&, const ErrorTexts&) = default;
};

// Both empty without a load error; tracked.
ErrorTexts browser_error_page(const vuro::Signal<std::optional<LoadError>>& load_error);

// The host the message names: the parsed address's host, else the short
// display form of the address text.
std::string browser_error_host(std::string_view url);

vuro::pieces::BoxedPiece browser_load_error_view(const BrowserTab& tab);

}  // namespace pellix
