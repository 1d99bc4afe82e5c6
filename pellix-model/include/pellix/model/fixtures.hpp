// Both sides of the fixture-server mapping used in fixture mode: public http
// and https addresses to addresses under the fixture server's base and back,
// a request path back into scheme, host and path, the files tried for a
// request, link rewriting inside served pages, HTML escaping and content
// types. The base (an absolute address ending in "/") is always an argument.
//
// Invariant: a request that could leave the fixture folder (a ".." segment,
// NUL, or an encoded "/" or "\" in its host or path) has no parts and no
// candidate files, so every candidate joins below the folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellix {

struct FixtureRequest {
    std::string scheme;  // "http" or "https"
    std::string host;    // lowercased, with the port when there was one
    std::string path;    // begins with "/"

    friend bool operator==(const FixtureRequest&, const FixtureRequest&) = default;
};

// Local servers ("localhost", "127.0.0.1") and other schemes stay unchanged.
std::string addr_public_url_to_fixture(std::string_view base, std::string_view url);
std::string addr_fixture_url_to_public(std::string_view base, std::string_view url);

std::optional<FixtureRequest> addr_fixture_request_parts(std::string_view request_path);
// Relative file paths, tried in order; empty for a request that is not confined.
std::vector<std::string> addr_fixture_candidate_paths(const FixtureRequest& request);

// Points absolute http and https links after a quote or "(" at the server.
std::string addr_fixture_rewrite_links(std::string_view base, std::string_view page);
std::string addr_html_escape(std::string_view text);
std::string_view addr_fixture_mime_type(std::string_view path);

}  // namespace pellix
