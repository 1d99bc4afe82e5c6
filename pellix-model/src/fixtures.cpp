#include "pellix/model/fixtures.hpp"

#include <array>
#include <utility>

#include "text_scan.hpp"
#include "vuro/base/ascii.hpp"

namespace pellix {

namespace {

// Names are in lower case because the lookup lowercases the extension before comparing.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kContentTypes = {{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"txt", "text/plain; charset=utf-8"},
    {"json", "application/json"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
}};
constexpr std::string_view kOctetStream = "application/octet-stream";

// "https://" is tested before "http://".
std::optional<std::string_view> web_scheme_prefix(std::string_view text) {
    if (text.starts_with("https://")) return "https";
    if (text.starts_with("http://")) return "http";
    return std::nullopt;
}

// "%2e" and "%2E" read as "." so that an encoded ".." is seen too.
bool is_parent_segment(std::string_view segment) {
    // Counts dots in either spelling, so ".%2E" gives 2 and is a parent segment, while "." gives 1
    // and "..." gives 3.
    std::size_t dots = 0;
    for (std::size_t i = 0; i < segment.size(); ++dots) {
        if (segment[i] == '.') {
            ++i;
        } else if (vuro::ascii_istarts_with(segment.substr(i), "%2e")) {
            i += 3;
        } else {
            return false;
        }
    }
    return dots == 2;
}

bool stays_in_folder(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return false;
    // Encoded slashes and backslashes are refused because decoding them later would split what the
    // segment loop below sees as one segment.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        if (text[i] != '%') continue;
        const std::string_view code = text.substr(i, 3);
        if (vuro::ascii_iequals(code, "%2f") || vuro::ascii_iequals(code, "%5c") || code == "%00") {
            return false;
        }
    }
    std::size_t at = 0;
    while (true) {
        const std::size_t slash = text.find('/', at);
        if (is_parent_segment(text.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at))) {
            return false;
        }
        // The last segment, which has no slash after it, has been tested by now.
        if (slash == std::string_view::npos) return true;
        at = slash + 1;
    }
}

// The host becomes a single folder name, so it must be non-empty and hold no slash of its own.
bool is_confined(const FixtureRequest& request) {
    return !request.host.empty() && request.host.find('/') == std::string::npos && stays_in_folder(request.host) &&
           stays_in_folder(request.path);
}

}  // namespace

// The scheme is appended straight to the base, so the base must end with its own slash. Addresses
// that are not http or https, or already point to the local host, come back unchanged.
std::string addr_public_url_to_fixture(std::string_view base, std::string_view url) {
    const auto scheme = web_scheme_prefix(url);
    if (!scheme) return std::string(url);
    std::string_view rest = url.substr(scheme->size() + 3);
    // A colon ends the host too, so "localhost:8000" is recognised as local.
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#:"));
    if (host == "127.0.0.1" || host == "localhost") return std::string(url);
    std::string out(base);
    out.append(*scheme).append("/");
    if (rest.find('/') != std::string_view::npos) return out.append(rest);
    // The path needs at least a slash, which goes before any query or fragment: "example.com?q=1"
    // becomes "example.com/?q=1".
    const std::size_t mark = rest.find_first_of("?#");
    if (mark == std::string_view::npos) return out.append(rest).append("/");
    return out.append(rest.substr(0, mark)).append("/").append(rest.substr(mark));
}

// Undoes addr_public_url_to_fixture. An address without the base, or without "http/" or "https/"
// right after it, is returned as it came.
std::string addr_fixture_url_to_public(std::string_view base, std::string_view url) {
    if (!url.starts_with(base)) return std::string(url);
    const std::string_view after = url.substr(base.size());
    const std::size_t slash = after.find('/');
    if (slash == std::string_view::npos) return std::string(url);
    const std::string_view scheme = after.substr(0, slash);
    if (scheme != "http" && scheme != "https") return std::string(url);
    std::string out(scheme);
    return out.append("://").append(after.substr(slash + 1));
}

// "/https/Example.com/a" gives scheme "https", host "example.com" and path "/a". The path keeps
// its leading slash and is "/" when nothing follows the host.
std::optional<FixtureRequest> addr_fixture_request_parts(std::string_view request_path) {
    while (request_path.starts_with('/')) request_path.remove_prefix(1);
    const std::size_t slash = request_path.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view scheme = request_path.substr(0, slash);
    if (scheme != "http" && scheme != "https") return std::nullopt;
    const std::string_view rest = request_path.substr(slash + 1);
    const std::size_t host_end = rest.find('/');
    FixtureRequest request;
    request.scheme = std::string(scheme);
    request.host = vuro::ascii_lower(rest.substr(0, host_end));
    request.path = host_end == std::string_view::npos ? "/" : std::string(rest.substr(host_end));
    if (!is_confined(request)) return std::nullopt;
    return request;
}

std::vector<std::string> addr_fixture_candidate_paths(const FixtureRequest& request) {
    // Tested again because the request is a plain struct that a caller may have filled without
    // addr_fixture_request_parts.
    if (!is_confined(request)) return {};
    std::string_view host = request.host;
    if (host.starts_with("www.")) host.remove_prefix(4);
    std::string_view path = request.path;
    while (path.starts_with('/')) path.remove_prefix(1);
    std::string first(host);
    first.append("/").append(path);
    // In both cases first already ends with a slash, so the file name can be added directly.
    if (path.empty() || request.path.ends_with('/')) return {first + "index.html"};
    const std::size_t last_slash = path.rfind('/');
    const std::string_view last_segment = last_slash == std::string_view::npos ? path : path.substr(last_slash + 1);
    // A dot in the last segment is taken as a file extension. Without one, "/about" is tried as
    // "about", "about.html" and "about/index.html", in that order.
    if (last_segment.find('.') != std::string_view::npos) return {first};
    return {first, first + ".html", first + "/index.html"};
}

std::string addr_fixture_rewrite_links(std::string_view base, std::string_view page) {
    std::string out;
    out.reserve(page.size());
    for (std::size_t i = 0; i < page.size(); ++i) {
        const char c = page[i];
        out.push_back(c);
        // Only an address directly after a quote or an opening parenthesis counts as a link, so
        // addresses in running text stay as they are.
        if (c != '"' && c != '\'' && c != '(') continue;
        const auto scheme = web_scheme_prefix(page.substr(i + 1));
        if (!scheme) continue;
        out.append(base).append(*scheme).append("/");
        // Lands on the last slash of "://"; the loop's own step then moves to the first character
        // of the host.
        i += scheme->size() + 3;
    }
    return out;
}

// Works in a single pass, so the "&" of an inserted entity is not escaped again.
std::string addr_html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"': out.append("&quot;"); break;
            case '&': out.append("&amp;"); break;
            case '\'': out.append("&#39;"); break;
            case '<': out.append("&lt;"); break;
            case '>': out.append("&gt;"); break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string_view addr_fixture_mime_type(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    // Without a dot the whole path is looked up, so "png" gives image/png.
    const std::string extension = vuro::ascii_lower(dot == std::string_view::npos ? path : path.substr(dot + 1));
    if (extension.empty()) return kOctetStream;
    for (const auto& [name, type] : kContentTypes) {
        if (name == extension) return type;
    }
    return kOctetStream;
}

}  // namespace pellix
