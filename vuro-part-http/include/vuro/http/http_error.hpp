// The failure of every client operation, transport and simulated network:
// a kind with a fixed number and display text, and the kind's payload. Only
// BadUrl, Tls and Other carry text; UnexpectedStatus carries a status code,
// TooLarge the byte limit that was passed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace vuro::http {

class HttpError {
public:
    enum class Kind : std::uint8_t {
        BadUrl = 0,
        Timeout = 1,
        NameResolution = 2,
        Connection = 3,
        Tls = 4,
        Other = 5,
        Cancelled = 6,
        Unsupported = 7,
        TooManyRedirects = 8,
        UnexpectedStatus = 9,
        TooLarge = 10,
    };

    static HttpError bad_url(std::string url) { return HttpError(Kind::BadUrl, std::move(url), 0); }
    static HttpError timeout() { return HttpError(Kind::Timeout); }
    static HttpError name_resolution() { return HttpError(Kind::NameResolution); }
    static HttpError connection() { return HttpError(Kind::Connection); }
    static HttpError tls(std::string text) { return HttpError(Kind::Tls, std::move(text), 0); }
    static HttpError other(std::string text) { return HttpError(Kind::Other, std::move(text), 0); }
    static HttpError cancelled() { return HttpError(Kind::Cancelled); }
    static HttpError unsupported() { return HttpError(Kind::Unsupported); }
    static HttpError too_many_redirects() { return HttpError(Kind::TooManyRedirects); }
    static HttpError unexpected_status(std::uint16_t status) { return HttpError(Kind::UnexpectedStatus, {}, status); }
    static HttpError too_large(std::uint64_t limit) { return HttpError(Kind::TooLarge, {}, limit); }

    Kind kind() const { return kind_; }
    // The text payload (BadUrl, Tls, Other); empty for the other kinds.
    std::string_view text() const { return text_; }
    std::uint16_t status() const { return static_cast<std::uint16_t>(number_); }
    std::uint64_t limit() const { return number_; }

    // "bad url: x", "request timed out", ...; Other shows its text alone.
    std::string display() const;

    friend bool operator==(const HttpError&, const HttpError&) = default;

private:
    explicit HttpError(Kind kind, std::string text = {}, std::uint64_t number = 0)
        : kind_(kind), text_(std::move(text)), number_(number) {}

    Kind kind_;
    std::string text_;
    std::uint64_t number_;
};

}  // namespace vuro::http

template <>
struct fmt::formatter<vuro::http::HttpError> : fmt::formatter<std::string_view> {
    auto format(const vuro::http::HttpError& error, fmt::format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(error.display(), ctx);
    }
};
