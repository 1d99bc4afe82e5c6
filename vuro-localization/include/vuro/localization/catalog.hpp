// Catalogs compiled into the program: tables of (locale code, FTL text), the
// named `FtlCatalog` records that messages may refer to, and bundle sets, one
// bundle per entry, filed under the entry's code exactly as written. Also the
// pseudo-locale ("fr-XA": French texts with accented vowels and a marker),
// which shows untranslated or clipped text at a glance.
#pragma once

#include <memory>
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

class BundleSet {
public:
    // Files a bundle under a code; a repeated code replaces the earlier bundle.
    void insert(std::string code, fluent::FluentBundle bundle);
    const fluent::FluentBundle* find(std::string_view code) const;
    bool empty() const { return bundles_.empty(); }
    std::size_t size() const { return bundles_.size(); }

private:
    struct CodeHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, fluent::FluentBundle, CodeHash, std::equal_to<>> bundles_;
};

// The framework's own catalog: seven locales, keys beginning with "vuro_".
CatalogEntries l10n_framework_catalog();

// One bundle per entry, in table order, with NUMBER, DATETIME and the number
// formatter; an entry whose FTL has syntax errors keeps its valid messages and
// logs one warning "vuro-localization: <code>: <n> syntax error(s)".
BundleSet l10n_build_bundle_set(CatalogEntries entries);

// Builds this thread's bundle set for the catalog unless it has one already.
void l10n_register_catalog(const FtlCatalog& catalog);

struct PseudoLocaleBase {
    std::string_view base;
    bool pseudo;
};
// "fr-XA" -> ("fr", true); any code not longer than two bytes or not ending
// in "-XA" -> (code, false).
PseudoLocaleBase l10n_pseudo_locale_base(std::string_view code);

// Accents the vowels A E I O U Y (either case) and appends " ・ロング".
std::string l10n_pseudo_transform(std::string_view text);

// The canonical text of a BCP 47 language identifier (language, script,
// region, variants; no extensions), or nothing when the code is not one.
std::optional<std::string> l10n_parse_language_identifier(std::string_view code);

}  // namespace vuro
