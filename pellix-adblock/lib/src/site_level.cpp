/*
 * Stores and finds blocking levels by site. Both setting and looking up pass the host through
 * adblock_site_key first, so different spellings of one host meet at one entry.
 */
#include "pellix/adblock/lib/site_level.hpp"

#include <vuro/base/text.hpp>

#include "vuro/base/ascii.hpp"

namespace pellix {

std::string adblock_site_key(std::string_view host) {
    std::string_view trimmed = vuro::trim_white_space(host);
    while (!trimmed.empty() && trimmed.back() == '.') trimmed.remove_suffix(1);
    std::string key(trimmed);
    for (char& c : key) c = vuro::ascii_lower(c);
    if (key.size() > 4 && key.starts_with("www.")) key.erase(0, 4);
    return key;
}

// The most specific entry wins: "shop.example.com" is tried first, then "example.com", then "com".
std::optional<Level> adblock_site_level(const SiteLevels& sites, std::string_view host) {
    const std::string key = adblock_site_key(host);
    // Views into key, which must stay alive and unchanged during the walk.
    std::string_view candidate = key;
    for (;;) {
        if (auto hit = sites.find(candidate); hit != sites.end()) return hit->second;
        const std::size_t dot = candidate.find('.');
        if (dot == std::string_view::npos) return std::nullopt;
        candidate.remove_prefix(dot + 1);
    }
}

// An empty level removes the entry, after which a parent domain's level applies again.
void adblock_set_site_level(SiteLevels& sites, std::string_view host, std::optional<Level> level) {
    std::string key = adblock_site_key(host);
    if (key.empty()) return;
    if (level) {
        sites.insert_or_assign(std::move(key), std::move(*level));
    } else if (auto entry = sites.find(key); entry != sites.end()) {
        sites.erase(entry);
    }
}

}  // namespace pellix
