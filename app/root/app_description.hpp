// The browser's application description: main window size and limits,
// version, default locale, catalogs and the title, localized when the
// framework's run installs the locale.
#pragma once

#include <string>

#include "vuro/spec/app_description.hpp"

namespace pellix {

vuro::AppDescription app_description_build();
// The localized "app_title" of the current locale, written into `out`.
void app_title_text(std::string& out);

}  // namespace pellix
