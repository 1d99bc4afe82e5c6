/*
 * Turns adblock records into text and URLs into the facts a filter match needs: the request type
 * name, the host and a guessed request kind. The functions share no mutable state and can be
 * called in any order. The string views they return point either at string literals or into the
 * caller's address, so a host must not outlive the text it was cut from.
 */
#include "pellix/adblock/lib/records.hpp"

#include <array>
#include <utility>

#include "vuro/base/ascii.hpp"

namespace pellix {

// Only the Cache and Compile texts append error.detail; for the other kinds a filled detail is
// dropped.
std::string adblock_error_text(const BlockerError& error) {
    switch (error.kind) {
        case BlockerError::Kind::NoCacheDirectory: return "no cache directory is available";
        case BlockerError::Kind::Cache: return "cache file error: " + error.detail;
        case BlockerError::Kind::Compile: return "filter compiler error: " + error.detail;
        case BlockerError::Kind::JobNotRun: return "the background job did not run";
    }
    // Reached only when kind holds a value outside the listed enumerators; the caller then gets an
    // empty string.
    return {};
}

// Several kinds share one name: xhr and fetch both give "xmlhttprequest", and unknown joins other,
// so the name cannot be turned back into a single kind.
std::string_view adblock_request_type_name(RequestKind kind) {
    switch (kind) {
        case RequestKind::document: return "document";
        case RequestKind::subdocument: return "subdocument";
        case RequestKind::script: return "script";
        case RequestKind::stylesheet: return "stylesheet";
        case RequestKind::image: return "image";
        case RequestKind::font: return "font";
        case RequestKind::media: return "media";
        case RequestKind::xhr:
        case RequestKind::fetch: return "xmlhttprequest";
        case RequestKind::web_socket: return "websocket";
        case RequestKind::ping: return "ping";
        case RequestKind::object: return "object";
        case RequestKind::other:
        case RequestKind::unknown: return "other";
    }
    return "other";
}

std::string_view adblock_url_host(std::string_view address) {
    if (const std::size_t scheme_end = address.find("://"); scheme_end != std::string_view::npos) {
        address.remove_prefix(scheme_end + 3);
    }
    // The path, query and fragment must go before the search for '@', or an '@' inside a path
    // would be taken for the end of the user part.
    address = address.substr(0, address.find_first_of("/?#"));
    if (const std::size_t at = address.rfind('@'); at != std::string_view::npos) address.remove_prefix(at + 1);
    // A bracketed IPv6 host contains colons itself, so it is cut at ']' before the port rule
    // applies: "[::1]:80" gives "::1".
    if (address.starts_with('[')) {
        address.remove_prefix(1);
        return address.substr(0, address.find(']'));
    }
    return address.substr(0, address.find(':'));
}

namespace {

using KindByExtension = std::pair<std::string_view, RequestKind>;

// Extensions stand without the dot and are compared without regard to case. The array size has to
// follow the number of rows.
constexpr std::array<KindByExtension, 32> kKindsByExtension = {{
    {"js", RequestKind::script},      {"mjs", RequestKind::script},      {"cjs", RequestKind::script},
    {"css", RequestKind::stylesheet}, {"png", RequestKind::image},       {"jpg", RequestKind::image},
    {"jpeg", RequestKind::image},     {"gif", RequestKind::image},       {"svg", RequestKind::image},
    {"ico", RequestKind::image},      {"bmp", RequestKind::image},       {"webp", RequestKind::image},
    {"avif", RequestKind::image},     {"ttf", RequestKind::font},        {"otf", RequestKind::font},
    {"eot", RequestKind::font},       {"woff", RequestKind::font},       {"woff2", RequestKind::font},
    {"mp4", RequestKind::media},      {"mp3", RequestKind::media},       {"m4a", RequestKind::media},
    {"m4v", RequestKind::media},      {"ogg", RequestKind::media},       {"oga", RequestKind::media},
    {"wav", RequestKind::media},      {"mpd", RequestKind::media},       {"webm", RequestKind::media},
    {"m3u8", RequestKind::media},     {"htm", RequestKind::subdocument}, {"html", RequestKind::subdocument},
    {"xml", RequestKind::xhr},        {"json", RequestKind::xhr},
}};

}  // namespace

RequestKind adblock_guess_request_kind(std::string_view address) {
    address = address.substr(0, address.find_first_of("?#"));
    if (const std::size_t scheme_end = address.find("://"); scheme_end != std::string_view::npos) {
        const std::size_t path_start = address.find('/', scheme_end + 3);
        // With no path there is no file name; stopping here keeps the end of a host name from
        // being read as an extension.
        if (path_start == std::string_view::npos) return RequestKind::other;
        address.remove_prefix(path_start + 1);
    }
    const std::size_t slash = address.rfind('/');
    const std::string_view segment = slash == std::string_view::npos ? address : address.substr(slash + 1);
    const std::size_t dot = segment.rfind('.');
    // Covers a segment without a dot, an empty one after a trailing slash, and one that ends in a
    // dot, such as "file.".
    if (dot == std::string_view::npos || dot + 1 == segment.size()) return RequestKind::other;
    const std::string_view extension = segment.substr(dot + 1);
    for (const auto& [known, kind] : kKindsByExtension) {
        if (vuro::ascii_iequals(extension, known)) return kind;
    }
    return RequestKind::other;
}

}  // namespace pellix
