// The About page: the application's icon, name, version and tagline, its
// links, its acknowledgements and licenses as sub-pages, and its copyright
// line. It is the About window's content, the page the settings stack pushes
// for its About entry, and the root of the About sheet where windows of that
// kind are missing. Texts given as closures are read when the page is built.
#pragma once

#include <optional>
#include <string>

#include "vuro/settings/settings_surface.hpp"

namespace vuro::settings {

BoxedPiece about_page(const SharedPreferencesState& state);
// "Version 2.0.0 (244)" in the current locale; none without a version.
std::optional<std::string> about_version_line(const AboutInfo& about);
// The page alone, or with a bar holding the window's title (re-read when the
// locale changes) and a Done button.
BoxedPiece about_window_content(PieceText window_title, const SharedPreferencesState& state, bool with_done);
// "About {$app}" with the About description's name, "Pellix" without one.
std::string about_window_title(const AboutInfo& about);
// A page row whose sub-page shows the text, padded.
SettingsRow about_text_page_row(LocalizedMessage title, std::string text, bool selectable);

}  // namespace vuro::settings
