// The texts of a failed load: a title and a message chosen by the kind of
// failure, naming the site's host where that helps. They follow the tab's
// load error and the locale; the error page and the tab cards show them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "browser/browser_state.hpp"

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

}  // namespace pellix
