// The engine's own page menu (Back, Reload, Copy, Save page...) in the
// application's language. Qt has the engine's texts in few languages and
// names a page's entries once, so the view retitles them each time it builds
// the menu, from texts carried here for each of the browser's languages.
#pragma once

#include <string_view>

#include <QWebEnginePage>

namespace vuro::webview::qt {

// Gives the page's actions that the engine's menu shows their texts in the
// language ("de", "pt-BR"; a region not carried falls back to its language,
// a language not carried to English).
void retitle_engine_menu(QWebEnginePage& page, std::string_view language);

}  // namespace vuro::webview::qt
