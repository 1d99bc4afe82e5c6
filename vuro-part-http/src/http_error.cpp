/*
 * Turns an error's kind into a readable message, adding the stored text or number for the kinds
 * that carry a detail.
 */
#include "vuro/http/http_error.hpp"

namespace vuro::http {

std::string HttpError::display() const {
    switch (kind_) {
        case Kind::BadUrl: return fmt::format("bad url: {}", text_);
        case Kind::Timeout: return "request timed out";
        case Kind::NameResolution: return "host name resolution failed";
        case Kind::Connection: return "connection failed";
        case Kind::Tls: return fmt::format("TLS failure: {}", text_);
        case Kind::Other: return text_;
        case Kind::Cancelled: return "request cancelled";
        case Kind::Unsupported: return "not supported on this platform";
        case Kind::TooManyRedirects: return "too many redirects";
        case Kind::UnexpectedStatus: return fmt::format("unexpected status {}", number_);
        case Kind::TooLarge: return fmt::format("response exceeds {} bytes", number_);
    }
    // Reached only if the kind holds none of the listed values; without a default label, compilers
    // can warn when a new kind lacks a case.
    return text_;
}

}  // namespace vuro::http
