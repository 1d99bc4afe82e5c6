// Every preference the browser keeps, with its kind and default. Texts that
// hold more than one value (JSON records, zoom lines) are read and written
// through the operations beside this file. Three further keys are stored
// directly in the preference file, with no default and no write-back:
// "pellix.downloads", "pellix.session" and "vuro.nav." with a stack's key.
#pragma once

#include <cstdint>
#include <string>

#include <vuro/prefs/framework_keys.hpp>
#include <vuro/prefs/typed.hpp>

namespace pellix {

using vuro::PrefKey;

inline constexpr PrefKey<bool> kPrefAddressFull{"pellix.address.full", [] { return false; }};
inline constexpr PrefKey<bool> kPrefAddressTop{"pellix.address.top", [] { return false; }};
inline constexpr PrefKey<std::string> kPrefBlockingCustom{"pellix.blocking.custom", [] { return std::string(); }};
inline constexpr PrefKey<std::string> kPrefBlockingLevel{"pellix.blocking.level", [] { return std::string("light"); }};
inline constexpr PrefKey<std::string> kPrefBlockingSites{"pellix.blocking.sites", [] { return std::string(); }};
inline constexpr PrefKey<std::string> kPrefHome{"pellix.home", [] { return std::string(); }};
inline constexpr PrefKey<bool> kPrefHttpsUpgrade{"pellix.https.upgrade", [] { return true; }};
inline constexpr PrefKey<bool> kPrefLinksBackground{"pellix.links.background", [] { return false; }};
inline constexpr PrefKey<std::string> kPrefSearchCustom{"pellix.search.custom", [] { return std::string(); }};
inline constexpr PrefKey<std::string> kPrefSearchEngine{"pellix.search.engine",
                                                        [] { return std::string("duckduckgo"); }};
inline constexpr PrefKey<bool> kPrefSearchLibrary{"pellix.search.library", [] { return true; }};
inline constexpr PrefKey<bool> kPrefSearchSuggestions{"pellix.search.suggestions", [] { return true; }};
inline constexpr PrefKey<bool> kPrefSitesDesktop{"pellix.sites.desktop", [] { return false; }};
inline constexpr PrefKey<bool> kPrefSitesJavascript{"pellix.sites.javascript", [] { return true; }};
inline constexpr PrefKey<std::string> kPrefUserAgent{"pellix.sites.user_agent", [] { return std::string("default"); }};
// An array, not a literal: start-up reads it, and the release link keeps
// named constants with the others start-up reads (app/type-names.ld).
inline constexpr char kUserAgentCustomKey[] = "pellix.sites.user_agent.custom";
inline constexpr PrefKey<std::string> kPrefUserAgentCustom{kUserAgentCustomKey, [] { return std::string(); }};
inline constexpr PrefKey<std::string> kPrefSitesZoom{"pellix.sites.zoom", [] { return std::string(); }};
inline constexpr PrefKey<bool> kPrefStartFrequent{"pellix.start.frequent", [] { return true; }};
inline constexpr PrefKey<std::int64_t> kPrefTabsCloseAfter{"pellix.tabs.close_after", [] { return std::int64_t{0}; }};
inline constexpr PrefKey<bool> kPrefTabsRestore{"pellix.tabs.restore", [] { return true; }};
inline constexpr PrefKey<std::int64_t> kPrefZoom{"pellix.zoom", [] { return std::int64_t{100}; }};

}  // namespace pellix
