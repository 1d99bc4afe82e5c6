// Per-site zoom and the browser's resolved choices of user agent and search
// engine. The zoom text is "site=percent" lines joined by line feeds; a site
// zoomed to the default zoom has no line.
#pragma once

#include <cstdint>
#include <string_view>

#include <pellix/model/search_engine.hpp>
#include <pellix/model/user_agent.hpp>

namespace pellix {

// Moves the site's line to the end, or drops it at the default zoom.
void prefs_site_zoom_set(std::string_view site, std::int64_t percent);
// The site's stored zoom, else the default zoom; read untracked.
std::int64_t library_site_zoom(std::string_view site);

// Both read their two keys tracked.
UserAgentOutcome prefs_current_user_agent();
SearchEngine prefs_current_search_engine();

}  // namespace pellix
