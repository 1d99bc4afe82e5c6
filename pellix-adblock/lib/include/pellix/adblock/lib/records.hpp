// The records the blocking subsystem passes between its parts: its error, a
// request to decide with its resource kind, a stored list ready to compile,
// and two readers of an address. None touches a file, the network or a lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "pellix/adblock/lib/source.hpp"

namespace pellix {

struct BlockerError {
    enum class Kind : std::uint8_t { NoCacheDirectory, Cache, Compile, JobNotRun };

    Kind kind = Kind::NoCacheDirectory;
    std::string detail;  // Cache and Compile only

    static BlockerError no_cache_directory() { return {Kind::NoCacheDirectory, {}}; }
    static BlockerError cache(std::string detail) { return {Kind::Cache, std::move(detail)}; }
    static BlockerError compile(std::string detail) { return {Kind::Compile, std::move(detail)}; }
    static BlockerError job_not_run() { return {Kind::JobNotRun, {}}; }

    friend bool operator==(const BlockerError&, const BlockerError&) = default;
};

// "no cache directory is available", "cache file error: ...",
// "filter compiler error: ...", "the background job did not run".
std::string adblock_error_text(const BlockerError& error);

// Numbered as the web view reports resource kinds, so they pass through as is.
enum class RequestKind : std::uint8_t {
    document,
    subdocument,
    script,
    stylesheet,
    image,
    font,
    media,
    xhr,
    fetch,
    web_socket,
    ping,
    object,
    other,
    unknown,
};

// The type name the filter engine is given: "document" ... "other", with
// "xmlhttprequest" for both xhr and fetch. Unknown, which callers replace by
// a guess first, names "other".
std::string_view adblock_request_type_name(RequestKind kind);

struct BlockRequest {
    std::string url;
    std::string source_url;  // the page or frame that made the request; empty when unknown
    RequestKind kind = RequestKind::unknown;
    bool main_frame = false;  // the top-level page load itself (kind document)
};

// A list of a level that can be compiled now.
struct StoredList {
    std::filesystem::path path;
    std::string content_hash;
    SourceId id;
    ListFormat format = ListFormat::adblock;
    ListPurpose purpose = ListPurpose::ads;

    friend bool operator==(const StoredList&, const StoredList&) = default;
};

// The host of an address as written: no scheme, user, port or IPv6 brackets.
// A view into `address`.
std::string_view adblock_url_host(std::string_view address);

// The kind named by the extension of the address's last path segment;
// other when there is none or it is not known.
RequestKind adblock_guess_request_kind(std::string_view address);

}  // namespace pellix
