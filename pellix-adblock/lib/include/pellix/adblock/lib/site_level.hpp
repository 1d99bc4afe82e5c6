// Per-site blocking levels: a host is reduced to its site key, and the entry
// for the key or for its nearest parent domain decides the site's level.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pellix/adblock/lib/level.hpp"

namespace pellix {

// White space around and trailing dots removed, ASCII letters made small,
// then a leading "www." dropped when something follows it. May be empty.
std::string adblock_site_key(std::string_view host);

// The level for the host's site key, or for its nearest parent domain (the
// last label alone included); none when nothing matches.
std::optional<Level> adblock_site_level(const SiteLevels& sites, std::string_view host);

// Stores the host's entry, or removes it without a level; a host whose site
// key is empty changes nothing.
void adblock_set_site_level(SiteLevels& sites, std::string_view host, std::optional<Level> level);

}  // namespace pellix
