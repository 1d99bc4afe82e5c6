// Bundle sets from catalog tables, language identifiers, and the pseudo-locale.
#include "vuro/localization/catalog.hpp"

#include <algorithm>

#include "vuro/base/ascii.hpp"
#include "vuro/base/log.hpp"
#include "vuro/localization/fluent_functions.hpp"
#include "vuro/localization/fluent_parser.hpp"

namespace vuro {
namespace {

// Turns catalog entries into bundles keyed by locale code. Building a set stores only the entries;
// the FTL of a locale is parsed the first time find asks for it, and the bundle then stays in its
// slot for later calls. parse_entry gives the bundle a normalized language identifier, so the
// slot's key and the bundle's own locale may differ in spelling. The pseudo-locale's text
// transform stands apart and works on finished strings.
bool all_of(std::string_view s, bool (*pred)(int)) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [pred](char c) { return pred(static_cast<unsigned char>(c)); });
}

bool is_language(std::string_view s) {
    return (s.size() == 2 || s.size() == 3 || (s.size() >= 5 && s.size() <= 8)) && all_of(s, is_ascii_alpha);
}
bool is_script(std::string_view s) { return s.size() == 4 && all_of(s, is_ascii_alpha); }
bool is_region(std::string_view s) {
    return (s.size() == 2 && all_of(s, is_ascii_alpha)) || (s.size() == 3 && all_of(s, is_ascii_digit));
}
// Four characters pass only with a leading digit, as in "1996"; four letters would be a script.
// The length tests also reject the empty subtag that a trailing "-" leaves.
bool is_variant(std::string_view s) {
    if (!std::ranges::all_of(s, is_ascii_alnum)) return false;
    return (s.size() >= 5 && s.size() <= 8) || (s.size() == 4 && is_ascii_digit(s[0]));
}

fluent::FluentBundle parse_entry(const CatalogEntry& entry) {
    // A code that is no plain language identifier formats as "en", though its slot keeps the code
    // as written.
    fluent::FluentBundle bundle(l10n_parse_language_identifier(entry.locale).value_or("en"));
    bundle.set_use_isolating(true);
    fluent::install_catalog_functions(bundle);
    auto resource = std::make_shared<const fluent::Resource>(fluent::parse_resource(entry.ftl));
    // Syntax errors are only logged: the entries that did parse still go into the bundle.
    if (!resource->errors.empty())
        log_warn("vuro_localization", "vuro-localization: {}: {} syntax error(s)", entry.locale,
                 resource->errors.size());
    bundle.add_resource(std::move(resource));
    return bundle;
}

}  // namespace

void BundleSet::insert(const CatalogEntry& entry) {
    // Inserting a locale again replaces its entry and drops the bundle already parsed, so a
    // pointer find returned for it earlier no longer holds.
    slots_.insert_or_assign(std::string(entry.locale), Slot{entry, std::nullopt});
}

const fluent::FluentBundle* BundleSet::find(std::string_view code) const {
    const auto found = slots_.find(code);
    if (found == slots_.end()) return nullptr;
    const Slot& slot = found->second;
    if (!slot.bundle) slot.bundle.emplace(parse_entry(slot.entry));
    return &*slot.bundle;
}

std::optional<std::string> l10n_parse_language_identifier(std::string_view code) {
    std::vector<std::string_view> subtags;
    for (;;) {
        const std::size_t cut = code.find_first_of("-_");
        subtags.push_back(code.substr(0, cut));
        if (cut == std::string_view::npos) break;
        code.remove_prefix(cut + 1);
    }
    std::size_t k = 0;
    if (!is_language(subtags[k])) return std::nullopt;
    std::string out = ascii_lower(subtags[k++]);
    // Subtags are taken strictly in order: language, script, region, variants. "zh_hans_cn" gives
    // "zh-Hans-CN"; a leftover subtag, such as the "u" of "en-u-nu-latn", rejects the whole code.
    if (k < subtags.size() && is_script(subtags[k])) {
        std::string script = ascii_lower(subtags[k++]);
        script[0] = ascii_upper(script[0]);
        out += '-' + script;
    }
    if (k < subtags.size() && is_region(subtags[k])) out += '-' + ascii_upper(subtags[k++]);
    while (k < subtags.size() && is_variant(subtags[k])) out += '-' + ascii_lower(subtags[k++]);
    if (k != subtags.size()) return std::nullopt;
    return out;
}

BundleSet l10n_build_bundle_set(CatalogEntries entries) {
    BundleSet set;
    for (const CatalogEntry& entry : entries) set.insert(entry);
    return set;
}

std::string l10n_pseudo_transform(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4 + 16);
    for (char c : text) {
        switch (c) {
            case 'A': out += "\u00C1"; break;
            case 'E': out += "\u00C9"; break;
            case 'I': out += "\u00CD"; break;
            case 'O': out += "\u00D3"; break;
            case 'U': out += "\u00DA"; break;
            case 'Y': out += "\u00DD"; break;
            case 'a': out += "\u00E1"; break;
            case 'e': out += "\u00E9"; break;
            case 'i': out += "\u00ED"; break;
            case 'o': out += "\u00F3"; break;
            case 'u': out += "\u00FA"; break;
            case 'y': out += "\u00FD"; break;
            // Bytes of multi-byte UTF-8 characters are never ASCII letters, so they pass through
            // here intact.
            default: out += c;
        }
    }
    out += " \u30FB\u30ED\u30F3\u30B0";
    return out;
}

}  // namespace vuro
