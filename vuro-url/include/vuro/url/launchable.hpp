// Addresses that may leave the program for the desktop's default handler:
// only http, https and mailto, parsed as URLs; the caller passes the result
// as one argument, never through a shell. Anything else (an empty text, a script
// URL, a file path, text that does not parse) is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vuro::url {

// The serialised URL to hand over, or none when it is refused.
std::optional<std::string> launchable_url(std::string_view text);

// What the program itself hands to the desktop: the addresses above and a
// file URL of a path on this machine (a finished download, which the
// desktop opens with its application). Text from a page or a link is
// checked with launchable_url alone before it gets here.
std::optional<std::string> launchable_program_url(std::string_view text);

}  // namespace vuro::url
