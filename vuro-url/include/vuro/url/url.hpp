// A parsed URL following the WHATWG URL Standard: the basic URL parser (with
// or without a base), the serializer, the component getters and setters.
//
// Invariant: the serialized form (`href`) is kept in one string and every
// component is a slice of it located by offsets, so getters never allocate
// and a parsed URL costs one allocation. A `Url` is always a valid, parsed
// URL; mutation goes only through the setters, which keep the Standard's
// rules (a refused value leaves the URL unchanged).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vuro/url/origin.hpp"

namespace vuro::url {

// What the host of a URL is. `none` is the Standard's null host.
enum class HostKind : std::uint8_t { none, empty, domain, ipv4, ipv6, opaque };

class Url {
public:
    // Runs the basic URL parser on `input` (UTF-8; invalid sequences read as
    // U+FFFD) against an optional base. Failure gives no value.
    static std::optional<Url> parse(std::string_view input, const Url* base = nullptr);
    // Parses `base` first; failure of either gives no value.
    static std::optional<Url> parse(std::string_view input, std::string_view base);

    // The Standard's getters (the API's string forms).
    std::string_view href() const { return href_; }
    std::string_view protocol() const { return std::string_view(href_).substr(0, scheme_end_ + 1); }
    std::string_view username() const;
    std::string_view password() const;
    std::string_view host() const;      // hostname, then ":" and the port when there is one
    std::string_view hostname() const;  // the host's serialization ("" when null)
    std::string_view port() const;      // decimal, "" when null
    std::string_view pathname() const;
    std::string_view search() const;  // "?" and the query, "" when null or empty
    std::string_view hash() const;    // "#" and the fragment, "" when null or empty
    Origin origin() const;            // `origin().ascii_serialization()` is the getter

    // The URL record's own fields, where null differs from empty.
    std::string_view scheme() const { return std::string_view(href_).substr(0, scheme_end_); }
    HostKind host_kind() const { return host_kind_; }
    bool has_host() const { return host_kind_ != HostKind::none; }
    std::optional<std::uint16_t> port_number() const;
    std::optional<std::string_view> query() const;
    std::optional<std::string_view> fragment() const;
    bool has_opaque_path() const { return opaque_path_; }
    bool has_credentials() const;
    bool is_special() const { return special_ != 0; }
    // The serialization without the fragment ("exclude fragment").
    std::string_view href_without_fragment() const;

    // Setters with the Standard's semantics for the matching URL attributes.
    bool set_href(std::string_view value);      // false (URL unchanged) when it does not parse
    bool set_protocol(std::string_view value);  // false when refused; "https:" and "https" both work
    bool set_scheme(std::string_view scheme) { return set_protocol(scheme); }
    void set_username(std::string_view value);
    void set_password(std::string_view value);
    void set_host(std::string_view value);
    void set_hostname(std::string_view value);
    void set_port(std::string_view value);
    void set_pathname(std::string_view value);
    void set_search(std::string_view value);
    void set_hash(std::string_view value);

    friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

private:
    friend class Parser;
    friend struct UrlParts;

    Url() = default;

    std::string href_;
    std::uint32_t scheme_end_ = 0;    // index of the ":" after the scheme
    std::uint32_t username_end_ = 0;  // end of the username (start of ":password" or "@")
    std::uint32_t host_start_ = 0;
    std::uint32_t host_end_ = 0;  // end of the hostname (start of ":port")
    std::uint32_t path_start_ = 0;
    std::uint32_t query_start_ = 0xFFFFFFFF;     // index of "?", or none
    std::uint32_t fragment_start_ = 0xFFFFFFFF;  // index of "#", or none
    std::int32_t port_ = -1;
    HostKind host_kind_ = HostKind::none;
    bool opaque_path_ = false;
    std::uint8_t special_ = 0;
};

}  // namespace vuro::url
