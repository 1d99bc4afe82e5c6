// Pieces of the URL parser shared between the one-pass parser and the
// setters: scheme facts, the path state, input clean-up, and `UrlParts`,
// a URL taken apart into views so a setter can replace one component and
// serialize the whole again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vuro/url/url.hpp"

namespace vuro::url {

namespace detail {

inline constexpr std::uint32_t kNpos = 0xFFFFFFFFu;

// Special schemes; 0 is "not special".
enum SpecialScheme : std::uint8_t { kNotSpecial = 0, kHttp, kHttps, kWs, kWss, kFtp, kFile };

std::uint8_t special_scheme(std::string_view lower_scheme);
// The default port, or -1 (none, or not special).
int default_port(std::uint8_t special);

// Runs the path state on `in` from `p`, appending segments to `out`, whose
// path began at `path_start`. Stops at the end, or at "?" or "#" unless
// `state_override`. Answers where it stopped.
std::size_t run_path_state(std::string& out, std::size_t path_start, std::string_view in, std::size_t p,
                           std::uint8_t special, bool state_override);

// Removes every ASCII tab and newline; `scratch` holds the result when needed.
std::string_view strip_tabs_and_newlines(std::string_view in, std::string& scratch);

// Url::parse on input already trimmed of leading and trailing C0 controls
// and spaces, without its shortcut for plain http(s) addresses: tests set the
// two side by side.
std::optional<Url> parse_full(std::string_view input, const Url* base);

bool is_windows_drive_letter(std::string_view s);
bool is_normalized_windows_drive_letter(std::string_view s);

}  // namespace detail

struct UrlParts {
    explicit UrlParts(const Url& url);

    std::string_view scheme;
    std::uint8_t special = 0;
    std::string_view username;
    std::string_view password;
    HostKind host_kind = HostKind::none;
    std::string_view host;
    std::int32_t port = -1;
    std::string_view path;
    bool opaque_path = false;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;

    Url build() const;
};

}  // namespace vuro::url
