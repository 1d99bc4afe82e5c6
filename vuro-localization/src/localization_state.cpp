// The thread's localization state: creation, the locale signal, the
// application's catalog, negotiation and the per-set bundle fallback.
#include "localization_state.hpp"

#include <algorithm>
#include <cstdlib>

#include <unicode/utf8.h>

#include "vuro/base/thread_local.hpp"
#include "vuro/localization/locale.hpp"

namespace vuro {
namespace detail {
namespace {

// Keeps one localization state per thread and decides which locale and which Fluent bundle answer
// a lookup. The state starts from the environment's locale or "en"; setting an application catalog
// then replaces its bundles and negotiates the locale again from the environment's or the
// preferred codes. Preferred locales must therefore be added before the catalog is set to count in
// that choice. Lookups read the locale signal and pass its code to the per-set fallback, which
// tries ever less specific codes.
struct StateTag {};

bool is_valid_utf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t k = 0; k < length;) {
        UChar32 c;
        U8_NEXT(bytes, k, length, c);
        // U8_NEXT moves k past each sequence itself and yields a negative value for an ill-formed
        // one; empty text passes.
        if (c < 0) return false;
    }
    return true;
}

std::string with_hyphens(std::string_view code) {
    std::string out(code);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

// VURO_LOCALE when it is set and holds valid text.
std::optional<std::string> read_env_locale() {
    const char* value = std::getenv("VURO_LOCALE");
    if (!value || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

LocalizationState make_state() {
    LocalizationState made;
    made.env_locale = read_env_locale();
    made.framework_bundles = l10n_build_bundle_set(l10n_framework_catalog());
    // Only the signal gets the hyphenated form, "pt_BR" becoming "pt-BR"; env_locale keeps the
    // text as read, and negotiation replaces the underscores itself.
    const std::string initial = made.env_locale ? with_hyphens(*made.env_locale) : std::string("en");
    made.locale = signal_new_root(initial);
    return made;
}

// Without an extension find gives npos, so the whole code comes back; "de-AT-u-nu-latn" gives
// "de-AT". The view points into the caller's text.
std::string_view cut_at_unicode_extension(std::string_view code) { return code.substr(0, code.find("-u-")); }
std::string_view language_of(std::string_view code) { return code.substr(0, code.find('-')); }

std::optional<std::string_view> chinese_alias(std::string_view code) {
    if (code == "zh-SG" || code == "zh-Hans" || code == "zh-Hans-CN") return "zh-CN";
    if (code == "zh-Hant" || code == "zh-Hant-TW") return "zh-TW";
    return std::nullopt;
}

}  // namespace

LocalizationState& state() {
    using State = ThreadLocal<LocalizationState, StateTag>;
    return State::get_or_init(&make_state);
}

std::string missing_key_text(std::string_view text) {
    std::string out = "\u27E8";
    out += text;
    out += "\u27E9";
    return out;
}

}  // namespace detail

using detail::state;

Signal<std::string> l10n_locale_signal() { return state().locale; }

void l10n_set_locale(std::string_view code) { state().locale.set(detail::with_hyphens(code)); }

void l10n_add_preferred_locales(std::span<const std::string> codes) {
    auto& preferred = state().preferred;
    // Insertion order is the order of preference in negotiation. Duplicates are found by exact
    // text, so "pt_BR" and "pt-BR" both stay.
    for (const auto& code : codes)
        if (std::find(preferred.begin(), preferred.end(), code) == preferred.end()) preferred.push_back(code);
}

void l10n_set_app_catalog(std::string_view default_locale, CatalogEntries entries) {
    auto& st = state();
    st.app_bundles = l10n_build_bundle_set(entries);
    // The remembered pointer led into the replaced set, so it must be cleared before the next
    // lookup.
    st.last_app_bundle = nullptr;
    st.default_locale = std::string(default_locale);
    // An environment locale displaces the preferred list entirely: if it matches nothing, the
    // default locale is chosen, not a preferred one.
    std::vector<std::string> candidates = st.env_locale ? std::vector<std::string>{*st.env_locale} : st.preferred;
    const std::string choice = l10n_negotiate_locale(std::move(candidates)).value_or(std::string(default_locale));
    // Set last, so that a reader of the new locale finds the new bundles and default in place.
    st.locale.set(choice);
}

void l10n_install_app_catalog(std::string_view default_locale, CatalogEntries entries,
                              OnceFn<void(std::string_view chosen_locale)> apply_rtl) {
    l10n_set_app_catalog(default_locale, entries);
    // Read untracked, so the caller does not come to depend on the locale signal.
    const std::string chosen = state().locale.get_untracked();
    if (apply_rtl) apply_rtl(chosen);
}

std::optional<std::string> l10n_negotiate_locale(std::vector<std::string> candidates) {
    const auto& st = state();
    return l10n_negotiate_locale(std::move(candidates), st.app_bundles, st.framework_bundles);
}

std::optional<std::string> l10n_negotiate_locale(std::vector<std::string> candidates, const BundleSet& app_bundles,
                                                 const BundleSet& framework_bundles) {
    // Once the application has bundles, a locale that only the framework offers no longer counts.
    const BundleSet& target = app_bundles.empty() ? framework_bundles : app_bundles;
    for (auto& candidate : candidates) {
        std::replace(candidate.begin(), candidate.end(), '_', '-');
        const bool known = target.contains(candidate) || target.contains(detail::cut_at_unicode_extension(candidate)) ||
                           target.contains(detail::language_of(candidate));
        // The full candidate is returned, not the part that matched: with only a "de" bundle,
        // "de-AT" stays "de-AT". A pseudo-locale needs no bundle of its own.
        if (known || l10n_pseudo_locale_base(candidate).pseudo) return std::move(candidate);
    }
    return std::nullopt;
}

const fluent::FluentBundle* l10n_bundle_for_locale(const BundleSet& set, std::string_view code) {
    if (const auto* bundle = set.find(code)) return bundle;
    const std::string_view without_extension = detail::cut_at_unicode_extension(code);
    if (const auto* bundle = set.find(without_extension)) return bundle;
    if (const auto* bundle = set.find(detail::language_of(code))) return bundle;
    // Reached only when no plain "zh" bundle exists: "zh-Hant" then finds "zh-TW".
    if (const auto alias = detail::chinese_alias(without_extension)) return set.find(*alias);
    return nullptr;
}

void l10n_register_catalog(const FtlCatalog& catalog) {
    auto& catalogs = state().catalogs;
    // Every catalog lookup comes through here, so bundles are built just once per catalog address.
    // The address is kept, so the catalog must outlive the state.
    if (catalogs.contains(&catalog)) return;
    catalogs.emplace(&catalog, detail::RegisteredCatalog{&catalog, l10n_build_bundle_set(catalog.entries)});
}

}  // namespace vuro
