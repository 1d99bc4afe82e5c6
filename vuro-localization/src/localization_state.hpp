// The per-thread localization state behind the public operations.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "vuro/localization/catalog.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::detail {

struct RegisteredCatalog {
    const FtlCatalog* catalog;
    BundleSet bundles;
};

struct LocalizationState {
    std::string default_locale = "en";
    std::unordered_map<const FtlCatalog*, RegisteredCatalog> catalogs;  // keyed by identity
    BundleSet app_bundles;
    // The bundle of `app_bundles` that answered for `last_app_locale` last;
    // cleared whenever `app_bundles` changes.
    std::string last_app_locale;
    const fluent::FluentBundle* last_app_bundle = nullptr;
    BundleSet framework_bundles;
    Signal<std::string> locale;
    std::optional<std::string> env_locale;  // VURO_LOCALE as read when the state was made
    std::vector<std::string> preferred;
    // The argument list lookups format with, kept so that formatting a message
    // allocates no list; empty while a lookup has it out.
    std::unique_ptr<fluent::FluentArgs> spare_args;
};

// This thread's state, made on first use.
LocalizationState& state();

// "⟨" + text + "⟩": what a lookup shows when nothing defines the key.
std::string missing_key_text(std::string_view text);

}  // namespace vuro::detail
