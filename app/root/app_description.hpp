// The browser as the framework starts it: its application description (main
// window size and limits, version, default locale, catalogs, title) and the
// program's main function, which runs that description with the browser's
// root. User-interface thread only.
#pragma once

#include <string>

#include "vuro/spec/app_description.hpp"

namespace pellix {

vuro::AppDescription app_description_build();
// The localized "app_title" of the current locale, written into `out`.
void app_title_text(std::string& out);
// Runs the browser until its window closes; answers the exit code.
int app_main();

}  // namespace pellix
