// Message lookup: the catalog order, keys with a catalog prefix or an
// attribute, argument conversion, the pseudo-locale and the missing-key text.
#include "vuro/localization/localized_message.hpp"

#include <memory>

#include "localization_state.hpp"
#include "short_text.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/localization/locale.hpp"

namespace vuro {
namespace {

using detail::missing_key_text;
using detail::state;

// Enters an argument in the list, assigning into the room an earlier
// lookup's value left there.
void enter(fluent::FluentArgs& args, const LocalizedArg& arg) {
    std::visit(
        Overloaded{
            [&](const std::string& text) { args.set_text(arg.name, text); },
            [&](double number) { args.set_number(arg.name, number); },
            [&](const Signal<std::string>& signal) { args.set_text(arg.name, signal.get()); },
            [&](const Signal<std::int64_t>& signal) { args.set_number(arg.name, static_cast<double>(signal.get())); },
            [&](const Signal<double>& signal) { args.set_number(arg.name, signal.get()); },
        },
        arg.value);
}

// The thread's spare argument list, lent out for one formatting and taken
// back emptied afterwards, also when formatting stops. A lookup that finds it
// lent out makes a list of its own.
class LentArgs {
public:
    explicit LentArgs(std::unique_ptr<fluent::FluentArgs>& spare)
        : spare_(spare), args_(spare ? std::move(spare) : std::make_unique<fluent::FluentArgs>()) {}
    ~LentArgs() {
        args_->clear();
        spare_ = std::move(args_);
    }
    LentArgs(const LentArgs&) = delete;
    LentArgs& operator=(const LentArgs&) = delete;

    fluent::FluentArgs& get() const { return *args_; }

private:
    std::unique_ptr<fluent::FluentArgs>& spare_;
    std::unique_ptr<fluent::FluentArgs> args_;
};

// The pattern of `key` ("id" or "id.attribute") in a bundle, if any, with
// the bundle that formats it.
struct FoundPattern {
    const fluent::FluentBundle* bundle = nullptr;
    fluent::KeyedPattern keyed;

    explicit operator bool() const { return keyed.pattern != nullptr; }
};

FoundPattern find_in(const fluent::FluentBundle* bundle, const fluent::MessageKey& key) {
    if (!bundle) return {};
    return {bundle, bundle->find_pattern(key)};
}

FoundPattern find_in(const BundleSet& set, std::string_view locale, const fluent::MessageKey& key) {
    return find_in(l10n_bundle_for_locale(set, locale), key);
}

// The app's bundle for `locale`: views ask for the current locale over and
// over, so the last answer is kept (until the app's catalog changes).
const fluent::FluentBundle* app_bundle_for(detail::LocalizationState& st, std::string_view locale) {
    if (st.last_app_bundle != nullptr && detail::same_text(st.last_app_locale, locale)) return st.last_app_bundle;
    const fluent::FluentBundle* bundle = l10n_bundle_for_locale(st.app_bundles, locale);
    if (bundle != nullptr) {
        st.last_app_locale.assign(locale);
        st.last_app_bundle = bundle;
    }
    return bundle;
}

// Signal-valued arguments are read here, with tracking. Formatting errors
// are dropped.
std::string formatted_with_args(detail::LocalizationState& st, const FoundPattern& found,
                                std::span<const LocalizedArg> args) {
    const LentArgs lent(st.spare_args);
    for (const auto& arg : args) enter(lent.get(), arg);
    std::vector<fluent::ResolverError> errors;
    return found.bundle->format_pattern(*found.keyed.pattern, &lent.get(), errors);
}

// Plain text needs no arguments, so they are converted (and their signals
// read) only for a pattern with placeables.
std::string formatted(detail::LocalizationState& st, const FoundPattern& found, std::span<const LocalizedArg> args) {
    if (found.keyed.plain_text) return std::string(*found.keyed.plain_text);
    return formatted_with_args(st, found, args);
}

std::string shown(detail::LocalizationState& st, const FoundPattern& found, std::span<const LocalizedArg> args,
                  bool pseudo) {
    if (pseudo) return l10n_pseudo_transform(formatted(st, found, args));
    return formatted(st, found, args);
}

// "catalog::id": the id in the one registered catalog of that name.
std::string prefixed_catalog_text(std::string_view locale, std::string_view key, std::size_t sep,
                                  std::span<const LocalizedArg> args) {
    const std::string_view prefix = key.substr(0, sep);
    const FtlCatalog* named = nullptr;
    int matches = 0;
    for (const auto& [identity, registered] : state().catalogs) {
        if (registered.catalog->name != prefix) continue;
        named = registered.catalog;
        ++matches;
    }
    if (matches != 1) return missing_key_text(key);
    return l10n_catalog_text(*named, locale, key.substr(sep + 2), args);
}

}  // namespace

LocalizedMessage piece_l10n_message_new(std::string_view key) {
    return LocalizedMessage{std::string(key), {}, nullptr};
}

LocalizedMessage l10n_message_arg_string(LocalizedMessage message, std::string_view name, std::string value) {
    message.args.push_back({std::string(name), std::move(value)});
    return message;
}

LocalizedMessage l10n_message_arg_number(LocalizedMessage message, std::string_view name, std::int64_t value) {
    message.args.push_back({std::string(name), static_cast<double>(value)});
    return message;
}

std::string l10n_resolve_text(const LocalizedMessage& message) {
    const std::string locale = l10n_locale_signal().get();
    if (message.catalog) return l10n_catalog_text(*message.catalog, locale, message.key, message.args);
    return l10n_lookup_text(locale, message.key, message.args);
}

std::string l10n_framework_text(std::string_view key) {
    const std::string locale = l10n_locale_signal().get();
    return l10n_lookup_text(locale, key, {});
}

std::string l10n_lookup_text(std::string_view locale, std::string_view key, std::span<const LocalizedArg> args) {
    const auto [base, pseudo] = l10n_pseudo_locale_base(locale);
    auto& st = state();
    const fluent::MessageKey message_key(key);
    FoundPattern found = find_in(app_bundle_for(st, base), message_key);
    if (!found) {
        // Ids hold no colon, so no bundle has a key with a catalog prefix:
        // such keys are told apart only once the first bundle has missed.
        if (const std::size_t sep = key.rfind("::"); sep != std::string_view::npos)
            return prefixed_catalog_text(locale, key, sep, args);
        found = find_in(st.app_bundles, st.default_locale, message_key);
        if (!found) found = find_in(st.framework_bundles, base, message_key);
        if (!found) found = find_in(st.framework_bundles, "en", message_key);
        if (!found) return missing_key_text(key);
    }
    // Most texts are plain: those are copied here, without the calls that
    // formatting and the pseudo-locale need.
    if (found.keyed.plain_text && !pseudo) return std::string(*found.keyed.plain_text);
    return shown(st, found, args, pseudo);
}

std::string l10n_catalog_text(const FtlCatalog& catalog, std::string_view locale, std::string_view key,
                              std::span<const LocalizedArg> args) {
    l10n_register_catalog(catalog);
    const auto [base, pseudo] = l10n_pseudo_locale_base(locale);
    auto& st = state();
    const BundleSet& set = st.catalogs.at(&catalog).bundles;
    const fluent::MessageKey message_key(key);
    auto found = find_in(set, base, message_key);
    if (!found) found = find_in(set, catalog.default_locale, message_key);
    if (!found) return missing_key_text(std::string(catalog.name) + "::" + std::string(key));
    return shown(st, found, args, pseudo);
}

std::string l10n_strip_isolation_marks(std::string_view text) {
    static constexpr std::string_view kFirstStrongIsolate = "\u2068";
    static constexpr std::string_view kPopDirectionalIsolate = "\u2069";
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size();) {
        const std::string_view rest = text.substr(k);
        if (rest.starts_with(kFirstStrongIsolate) || rest.starts_with(kPopDirectionalIsolate)) {
            k += 3;
            continue;
        }
        out += text[k++];
    }
    return out;
}

}  // namespace vuro
