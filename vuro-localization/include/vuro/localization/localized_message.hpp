// Text asked for by key. A LocalizedMessage names a catalog key, carries named
// arguments and may name one catalog; resolving it reads the current locale
// with tracking, so a reactive computation that shows the text re-runs when
// the locale changes. Lookups never fail: a key nothing defines reads as the
// key between U+27E8 and U+27E9.
//
// Keys: "id", "id.attribute", and "catalog::id" for a message of a registered
// catalog that the message itself does not name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vuro/localization/catalog.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro {

// Text, Number, TextSignal, IntegerSignal, NumberSignal. Signal values are
// read with tracking when the message is resolved, so a message holding one
// may only be resolved on the thread that owns the signal.
using LocalizedArgValue = std::variant<std::string, double, Signal<std::string>, Signal<std::int64_t>, Signal<double>>;

struct LocalizedArg {
    std::string name;  // the variable name without "$"
    LocalizedArgValue value;
};

struct LocalizedMessage {
    std::string key;
    std::vector<LocalizedArg> args;       // in the order added; the last of a name wins
    const FtlCatalog* catalog = nullptr;  // when set, only this catalog is consulted
};

LocalizedMessage piece_l10n_message_new(std::string_view key);
LocalizedMessage l10n_message_arg_string(LocalizedMessage message, std::string_view name, std::string value);
LocalizedMessage l10n_message_arg_number(LocalizedMessage message, std::string_view name, std::int64_t value);

// The message in the current locale (read with tracking).
std::string l10n_resolve_text(const LocalizedMessage& message);

// A bare key without arguments in the current locale (read with tracking);
// the application's catalog is consulted before the framework's.
std::string l10n_framework_text(std::string_view key);

// Lookup without a catalog: the application's catalog in `locale`, then in
// its default locale, then the framework's in `locale`, then in English.
std::string l10n_lookup_text(std::string_view locale, std::string_view key, std::span<const LocalizedArg> args);

// Lookup in one catalog (registered on first use): `locale`, then the
// catalog's default locale.
std::string l10n_catalog_text(const FtlCatalog& catalog, std::string_view locale, std::string_view key,
                              std::span<const LocalizedArg> args);

// The text without U+2068 and U+2069, for comparing shown texts.
std::string l10n_strip_isolation_marks(std::string_view text);

}  // namespace vuro
