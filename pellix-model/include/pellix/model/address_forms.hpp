// The forms in which a page address is shown, edited, compared and keyed:
// display text (full or short), the text editing starts from, the page key
// that history and bookmarks are compared by, the site key of per-site
// settings and favicons, the placeholder tile's hue and letter, and the
// scheme tests behind the secure indicator, hand-off to other applications
// and the HTTPS upgrade. Pure functions; an address that does not parse is
// passed through unchanged or gives none, never an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellix {

// Full: the serialization, without the final "/" of a bare root path. Short:
// the host in Unicode without "www.", with a non-default port. Other schemes
// and unparsable text come back unchanged.
std::string addr_display_address(std::string_view text, bool full);
// What the field holds when editing starts: percent-encoding decoded when
// that reveals no white space or control character; "" for "about:blank".
std::string addr_editable_address(std::string_view text);
// http, https and file addresses without their fragment; none otherwise.
std::optional<std::string> addr_page_key_url(std::string_view text);
// The address without a user name and password; other text unchanged. What
// the library keeps of a page: typed into the address, they would sit in its
// file in the clear and show in its lists, tiles and suggestions.
std::string addr_without_credentials(std::string_view text);
// The lowercased host without one leading "www."; none without a host.
std::optional<std::string> addr_site_key(std::string_view text);
// The raw text without everything through its first "://" and one "www.".
std::string addr_strip_scheme_and_www(std::string_view text);

bool addr_is_secure_scheme(std::string_view text);    // https, about, data
bool addr_is_external_scheme(std::string_view text);  // handed to the operating system
// The application-link schemes; reads the text before the first ":" itself.
bool addr_is_app_link_scheme(std::string_view text);

// Never upgraded to HTTPS: single labels, localhost, .local, IP literals.
bool addr_is_local_host(std::string_view host);
std::string addr_upgrade_to_https(std::string_view text);

// 0 to 359; 61 without a site.
std::uint16_t addr_site_hue(std::string_view text);
// The upper-cased first letter or digit of the site, or "•".
std::string addr_site_initial(std::string_view text);

}  // namespace pellix
