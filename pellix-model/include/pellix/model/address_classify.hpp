// What text typed into the address field means: an address to load, a search
// to run, or nothing. A missing scheme is completed with "https" for dotted
// names under a known top-level domain and with "http" for local names, IP
// literals and names given with a port; anything else that is not plainly an
// address searches. Pure functions: no state, never fail, any input accepted.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pellix {

struct TypedAddress {
    enum class Kind : std::uint8_t { Url, Search, Empty };

    Kind kind = Kind::Empty;
    // The serialized URL for Url, the trimmed query for Search, empty for Empty.
    std::string text;

    static TypedAddress url(std::string serialization) { return {Kind::Url, std::move(serialization)}; }
    static TypedAddress search(std::string query) { return {Kind::Search, std::move(query)}; }
    static TypedAddress empty() { return {}; }

    friend bool operator==(const TypedAddress&, const TypedAddress&) = default;
};

TypedAddress addr_classify_input(std::string_view text);
// The URL when the text classifies as Url.
std::optional<std::string> addr_url_from_input(std::string_view text);

// Whether the last label of an ASCII-lowercased host names a known top-level
// domain (or an encoded or non-ASCII one).
bool addr_tld_known(std::string_view host);
// A dotted IPv4 address of four decimal parts, or a bracketed IPv6 literal.
bool addr_is_ip_host(std::string_view host);
// One label: 1 to 63 bytes of letters, digits, "-" and "_", not starting or
// ending with "-".
bool addr_is_host_label(std::string_view label);
// Acceptable labels separated by "." (one trailing "." allowed).
bool addr_is_host_name(std::string_view host);

// The top-level-domain tables, in their fixed order.
std::span<const std::string_view> addr_country_code_tlds();
std::span<const std::string_view> addr_generic_tlds();

}  // namespace pellix
