// The browser's settings as the framework's settings surface shows them:
// General (the surface's own, with the browser's languages), Search,
// Browsing and Privacy, each row bound to a typed preference or running one
// action. The model holds no state of its own, so the settings window, the
// browser and the blocking tasks stay in step through the preferences.
// Built and installed once per process, on the user-interface thread.
#pragma once

#include <span>
#include <string_view>
#include <utility>

#include "vuro/settings/settings_model.hpp"

namespace pellix {

// The language codes and names the General section offers, in order.
std::span<const std::pair<std::string_view, std::string_view>> library_settings_languages();

vuro::settings::Preferences library_settings_model_build();
// Builds the model and installs it into the settings surface.
void library_settings_model();

}  // namespace pellix
