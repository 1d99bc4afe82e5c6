// Catalogs compiled into the program: tables of (locale code, FTL text), the
// named `FtlCatalog` records that messages may refer to, and bundle sets, one
// bundle per entry, filed under the entry's code exactly as written. Also the
// pseudo-locale ("fr-XA": French texts with accented vowels and a marker),
// which shows untranslated or clipped text at a glance.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vuro/localization/fluent_bundle.hpp"

namespace vuro {

struct CatalogEntry {
    std::string_view locale;  // BCP 47 code, such as "pt-BR"
    std::string_view ftl;
};
using CatalogEntries = std::span<const CatalogEntry>;

// A catalog that messages may name. Its identity is its address: two records
// with equal contents are two catalogs.
struct FtlCatalog {
    std::string_view name;            // the prefix before "::" in a key
    std::string_view default_locale;  // tried when the current locale fails
    CatalogEntries entries;
};

// Bundles filed by code. An entry's FTL is parsed the first time its code is
// found, so a set of many locales costs only the ones a lookup reaches;
// `contains` never parses. A set belongs to one thread at a time: `find`
// fills its bundle in place.
class BundleSet {
public:
    // Files an entry under its code; a repeated code replaces the earlier
    // entry. The entry's texts must outlive the set (catalogs are static).
    void insert(const CatalogEntry& entry);
    const fluent::FluentBundle* find(std::string_view code) const;
    bool contains(std::string_view code) const { return slots_.find(code) != slots_.end(); }
    bool empty() const { return slots_.empty(); }
    std::size_t size() const { return slots_.size(); }

private:
    struct Slot {
        CatalogEntry entry;
        mutable std::optional<fluent::FluentBundle> bundle;  // made by the first `find`
    };
    struct CodeHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Slot, CodeHash, std::equal_to<>> slots_;
};

// The framework's own catalog: seven locales, keys beginning with "vuro_".
CatalogEntries l10n_framework_catalog();

// One bundle per entry, in table order, with NUMBER, DATETIME and the number
// formatter, each parsed when first found; an entry whose FTL has syntax
// errors keeps its valid messages and logs one warning
// "vuro-localization: <code>: <n> syntax error(s)" when it is parsed.
BundleSet l10n_build_bundle_set(CatalogEntries entries);

// Builds this thread's bundle set for the catalog unless it has one already.
void l10n_register_catalog(const FtlCatalog& catalog);

struct PseudoLocaleBase {
    std::string_view base;
    bool pseudo;
};
// "fr-XA" -> ("fr", true); any code not longer than two bytes or not ending
// in "-XA" -> (code, false). Every lookup asks, so it is inline.
inline PseudoLocaleBase l10n_pseudo_locale_base(std::string_view code) {
    if (code.size() > 2 && code.ends_with("-XA")) return {code.substr(0, code.size() - 3), true};
    return {code, false};
}

// Accents the vowels A E I O U Y (either case) and appends " ・ロング".
std::string l10n_pseudo_transform(std::string_view text);

// The canonical text of a BCP 47 language identifier (language, script,
// region, variants; no extensions), or nothing when the code is not one.
std::optional<std::string> l10n_parse_language_identifier(std::string_view code);

}  // namespace vuro
