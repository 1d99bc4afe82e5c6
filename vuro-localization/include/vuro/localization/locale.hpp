// The current locale and how it is chosen. Each thread keeps one localization
// state, made on its first localization call: the locale in a reactive text
// signal under the root owner (initially VURO_LOCALE with "_" read as "-", or
// "en"), the application's default locale, and the bundle sets of the
// framework's catalog, the application's catalog and each catalog a message
// has named. Locale codes are compared byte for byte, never case-folded.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/localization/catalog.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro {

Signal<std::string> l10n_locale_signal();

// Writes the code ("_" read as "-") without negotiation; readers re-run even
// when the code is unchanged. Leaves the right-to-left decision alone.
void l10n_set_locale(std::string_view code);

// Appends each code not yet in the thread's preferred list.
void l10n_add_preferred_locales(std::span<const std::string> codes);

// Installs the application's catalog (replacing an earlier one) and chooses
// the locale: VURO_LOCALE if set, else the preferred list, negotiated against
// the catalogs; the default locale when nothing is accepted.
void l10n_set_app_catalog(std::string_view default_locale, CatalogEntries entries);

// The start-up step: l10n_set_app_catalog, then hands the chosen locale to
// `apply_rtl`, through which the core stores its right-to-left decision (the
// only place where localization takes part in it).
void l10n_install_app_catalog(std::string_view default_locale, CatalogEntries entries,
                              OnceFn<void(std::string_view chosen_locale)> apply_rtl);

// The first candidate ("_" read as "-") that the application's bundle set (or
// the framework's, while the application has none) has under the code itself,
// the code without its "-u-" extension, or its language; a pseudo-locale
// ("-XA") is always accepted.
std::optional<std::string> l10n_negotiate_locale(std::vector<std::string> candidates);
std::optional<std::string> l10n_negotiate_locale(std::vector<std::string> candidates, const BundleSet& app_bundles,
                                                 const BundleSet& framework_bundles);

// The one bundle of the set that answers for a code: the code, the code
// without "-u-...", its language, or the Chinese script alias ("zh-Hans" and
// zh-SG for zh-CN, "zh-Hant" for zh-TW).
const fluent::FluentBundle* l10n_bundle_for_locale(const BundleSet& set, std::string_view code);

}  // namespace vuro
