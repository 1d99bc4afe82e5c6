/*
 * Answers requests for URLs under a per-registration base address by calling a registered handler.
 * Registration draws a fresh id, files a weak reference under it in a process-wide registry and
 * returns the handle that owns the record. Resolving looks the record up, checks URL, path and
 * method in turn, calls the handler with the registry unlocked, then settles headers, byte range
 * and body. The registry is shared between threads and is read or changed under its lock.
 */
#include "vuro/webview/resource_host.hpp"

#include <array>
#include <atomic>
#include <charconv>
#include <mutex>
#include <unordered_map>

#include <fmt/format.h>

#include "vuro/base/ascii.hpp"
#include "vuro/base/percent.hpp"
#include "vuro/base/text.hpp"
#include "vuro/url/url.hpp"

namespace vuro::webview {

// Owned by the registration handles and, for the length of one call, by the request that is using
// it.
struct ResourceRegistration::Record {
    ResourceHandler handler;
    std::uint64_t id = 0;
};

namespace {

// The references are weak, so an entry does not keep a handler alive after its last handle is
// gone.
struct Registry {
    std::mutex lock;
    std::unordered_map<std::uint64_t, std::weak_ptr<ResourceRegistration::Record>> records;
};

Registry& resource_registry() {
    static Registry* instance = new Registry();  // outlives registrations dropped at exit
    return *instance;
}

// Counting starts at 1, which leaves 0 free to mean "no resource host" when a view is created.
std::atomic<std::uint64_t> g_next_id{1};

// The closing slash keeps ids apart in the prefix test of resolve_resource_request: the base
// ending in "/1/" is no prefix of a URL that goes on with "/12/a".
std::string base_url_of(std::uint64_t id) { return fmt::format("https://{}/{}/", kResourceHostName, id); }

// Promotes the weak reference while the lock is held, so the caller keeps the handler alive even
// if the last handle is dropped meanwhile. Null covers both an unknown id and a record whose last
// owner is gone but whose entry has not been erased yet.
std::shared_ptr<ResourceRegistration::Record> find_record(std::uint64_t id) {
    Registry& r = resource_registry();
    std::scoped_lock guard(r.lock);
    auto found = r.records.find(id);
    return found == r.records.end() ? nullptr : found->second.lock();
}

// Takes an already decoded path and tests it segment by segment: "a/../b" fails at its second
// segment, while "a..b/c" passes. An empty path and empty segments pass too.
bool path_is_confined(std::string_view path) {
    if (path.starts_with('/')) return false;
    // A backslash separates folders on Windows, so it would let one segment hide several.
    if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('/', start);
        const std::string_view segment = path.substr(start, end == std::string_view::npos ? path.npos : end - start);
        if (segment == "." || segment == "..") return false;
        if (end == std::string_view::npos) return true;
        // After a trailing slash start equals the size, which substr still accepts; the empty last
        // segment then ends the loop.
        start = end + 1;
    }
}

// The characters HTTP permits in a header name.
bool is_token_char(char c) {
    if (is_ascii_alnum(c)) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Checks scalar by scalar; ill-formed UTF-8 is never a header value.
bool is_header_value(std::string_view value) {
    // The loop relies on this check: in valid text a lead byte of 0xC2 or 0xC3 has exactly one
    // byte after it, so the step of two stays in bounds.
    if (!utf8_is_valid(value)) return false;
    for (std::size_t at = 0; at < value.size();) {
        const auto lead = static_cast<unsigned char>(value[at]);
        if (lead < 0x80) {
            if (lead != '\t' && (lead < 0x20 || lead == 0x7F)) return false;
            ++at;
            continue;
        }
        // These two lead bytes cover U+0080 to U+00FF: "é" is C3 A9 and passes, "€" starts with E2
        // and fails.
        if (lead != 0xC2 && lead != 0xC3) return false;  // above U+00FF
        at += 2;
    }
    return true;
}

// The whole text must be a number after at most one plus sign: "+5" gives 5, while "++5", "5x" and
// a value beyond 64 bits give nothing.
std::optional<std::uint64_t> parse_range_number(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t n = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

ResourceResponse call_handler(const ResourceHandler& handler, ResourceRequest request) {
    try {
        return handler(std::move(request));
    } catch (...) {
        // A failing handler costs only its own request.
        return ResourceResponse::with_status(500);
    }
}

// Filters the handler's headers before adding the fixed ones, so a reserved name cannot appear
// twice. Ranges apply to a GET answered with 200; other statuses and HEAD leave the range unread.
void finish(ResourceResponse& answer, std::string_view method, std::string_view range) {
    std::vector<std::pair<std::string, std::string>> headers;
    for (auto& header : answer.headers) {
        if (keep_response_header(header.first, header.second)) headers.push_back(std::move(header));
    }
    headers.emplace_back("Cache-Control", "no-store");
    headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (answer.status == 204 || answer.status == 205) answer.body = nullptr;
    // Measured before the body is cut, because Content-Range reports the full size.
    const std::uint64_t total = answer.body_view().size();
    if (answer.status == 200) {
        headers.emplace_back("Accept-Ranges", "bytes");
        if (method == "GET" && !range.empty()) {
            // With a body of 10 bytes, "bytes=2-5" gives first 2 and last 5: the body becomes 4
            // bytes and the header "bytes 2-5/10". A range that yields nothing turns the answer
            // into a 416 without a body.
            if (auto bytes = parse_byte_range(range, total)) {
                const auto [first, last] = *bytes;
                answer.status = 206;
                answer.body = std::make_shared<const std::string>(answer.body_view().substr(first, last - first + 1));
                headers.emplace_back("Content-Range", fmt::format("bytes {}-{}/{}", first, last, total));
            } else {
                answer.status = 416;
                answer.body = nullptr;
                headers.emplace_back("Content-Range", fmt::format("bytes */{}", total));
            }
        }
    }
    // Counted before a HEAD answer loses its body, so the header still tells the length of what is
    // left out.
    headers.emplace_back("Content-Length", fmt::format("{}", answer.body_view().size()));
    if (method == "HEAD") answer.body = nullptr;
    answer.headers = std::move(headers);
}

}  // namespace

ResourceResponse ResourceResponse::with_status(std::uint16_t status) {
    ResourceResponse answer;
    answer.content_type = "text/plain";
    answer.status = status;
    return answer;
}

// The slash must follow the host name directly, which rules out longer names and a port. The
// comparison is case-sensitive.
bool is_resource_host_url(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    return url.starts_with(kScheme) && url.substr(kScheme.size()).starts_with(kResourceHostName) &&
           url.substr(kScheme.size() + kResourceHostName.size()).starts_with('/');
}

std::uint64_t ResourceRegistration::id() const { return record_->id; }

std::string ResourceRegistration::base_url() const { return base_url_of(record_->id); }

ResourceRegistration register_resource_handler(ResourceHandler handler) {
    const std::uint64_t id = g_next_id.fetch_add(1, std::memory_order_relaxed);
    // The last handle takes the id out of the registry before the handler goes.
    std::shared_ptr<ResourceRegistration::Record> record(new ResourceRegistration::Record{std::move(handler), id},
                                                         [](ResourceRegistration::Record* gone) {
                                                             {
                                                                 Registry& r = resource_registry();
                                                                 std::scoped_lock guard(r.lock);
                                                                 r.records.erase(gone->id);
                                                             }
                                                             // Runs after the lock is released: destroying the
                                                             // handler destroys its captures, and one of those
                                                             // may drop another registration, which takes the
                                                             // same lock.
                                                             delete gone;
                                                         });
    {
        Registry& r = resource_registry();
        std::scoped_lock guard(r.lock);
        r.records.insert_or_assign(id, record);
    }
    return ResourceRegistration(std::move(record));
}

// The first failed check decides the status, so an id that is gone gives 410 whatever the URL
// says. Calls are not serialised: several workers may be inside the same handler at once.
ResourceResponse resolve_resource_request(std::uint64_t id, std::string_view url, std::string_view method,
                                          std::string_view range) {
    auto record = find_record(id);
    if (!record) return ResourceResponse::with_status(410);
    auto parsed = url::Url::parse(url);
    if (!parsed) return ResourceResponse::with_status(400);
    const std::string base = base_url_of(id);
    if (!url.starts_with(base)) return ResourceResponse::with_status(403);
    std::string_view raw_path = url.substr(base.size());
    raw_path = raw_path.substr(0, raw_path.find_first_of("?#"));
    // Decoding comes before the confinement check, so "%2e%2e/x" is judged as "../x".
    std::string path = percent_decode(raw_path);
    if (!utf8_is_valid(path)) return ResourceResponse::with_status(400);
    if (!path_is_confined(path)) return ResourceResponse::with_status(403);
    if (method != "GET" && method != "HEAD") return ResourceResponse::with_status(405);

    ResourceRequest request{std::move(path), std::string(method), std::nullopt};
    if (auto query = parsed->query()) request.query = std::string(*query);
    ResourceResponse answer = call_handler(record->handler, std::move(request));
    // Gives up this call's share of the record. If the last handle went during the call, the
    // handler is destroyed here, on this thread.
    record.reset();

    const bool status_ok =
        (answer.status >= 200 && answer.status <= 299) || (answer.status >= 400 && answer.status <= 599);
    // A handler may answer with 2xx, 4xx or 5xx; a redirect such as 302 becomes a 500.
    if (!status_ok) return ResourceResponse::with_status(500);
    // The explicit length keeps the NUL in the searched set. A line break here would split the
    // header line later built from the content type.
    if (answer.content_type.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        return ResourceResponse::with_status(500);
    }
    finish(answer, method, range);
    return answer;
}

// Returns inclusive positions. With a total of 10, "bytes=2-" gives 2 to 9, "bytes=8-20" gives 8
// to 9, and "bytes=10-" gives nothing. A list such as "bytes=0-1,4-5" fails as well, because the
// text after the first dash is no number.
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_byte_range(std::string_view value, std::uint64_t total) {
    constexpr std::string_view kPrefix = "bytes=";
    if (total < 1 || !value.starts_with(kPrefix)) return std::nullopt;
    const std::string_view rest = value.substr(kPrefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view before = rest.substr(0, dash);
    const std::string_view after = rest.substr(dash + 1);
    if (!before.empty()) {
        auto first = parse_range_number(before);
        if (!first) return std::nullopt;
        std::uint64_t last = total - 1;
        if (!after.empty()) {
            auto end = parse_range_number(after);
            if (!end) return std::nullopt;
            last = std::min(*end, total - 1);
        }
        if (*first >= total || last < *first) return std::nullopt;
        return std::pair{*first, last};
    }
    auto suffix = parse_range_number(after);
    if (!suffix || *suffix == 0) return std::nullopt;
    // A suffix counts from the end: of 10 bytes, "-3" gives 7 to 9 and "-50" the whole body, 0 to
    // 9.
    return std::pair{*suffix > total ? 0 : total - *suffix, total - 1};
}

bool keep_response_header(std::string_view name, std::string_view value) {
    if (name.empty()) return false;
    for (char c : name) {
        if (!is_token_char(c)) return false;
    }
    if (!is_header_value(value)) return false;
    // The content type travels in its own field and finish writes the other five, so a handler
    // cannot set them through its headers.
    constexpr std::array<std::string_view, 6> kReserved = {
        "content-type", "content-length", "content-range", "accept-ranges", "cache-control", "x-content-type-options",
    };
    for (std::string_view reserved : kReserved) {
        if (ascii_iequals(name, reserved)) return false;
    }
    return true;
}

}  // namespace vuro::webview
