/*
 * Maps a libcurl result to an `HttpError` in two lookups, a table search and then a switch,
 * neither of which keeps state. For example, CURLE_SEND_ERROR finds the row for 12030, and 12030
 * gives `HttpError::connection()`. A code with no row, CURLE_OK among them, becomes 12004, which
 * falls to the switch's default and so to `HttpError::other`.
 */
#include "transport_error.hpp"

#include <curl/curl.h>

#include <fmt/format.h>

namespace vuro::http::detail {

namespace {

constexpr std::uint32_t kInternalError = 12004;

struct CodeRow {
    CURLcode curl;
    std::uint32_t number;
};

// Searched from the top, so the first row for a code wins. Codes that share a number can't be told
// apart from here on.
constexpr CodeRow kCodes[] = {
    {CURLE_OPERATION_TIMEDOUT, 12002},
    {CURLE_URL_MALFORMAT, 12005},
    {CURLE_UNSUPPORTED_PROTOCOL, 12006},
    {CURLE_COULDNT_RESOLVE_HOST, 12007},
    {CURLE_COULDNT_RESOLVE_PROXY, 12007},
    {CURLE_ABORTED_BY_CALLBACK, 12017},
    {CURLE_COULDNT_CONNECT, 12029},
    {CURLE_SEND_ERROR, 12030},
    {CURLE_RECV_ERROR, 12030},
    {CURLE_GOT_NOTHING, 12030},
    {CURLE_PARTIAL_FILE, 12030},
    {CURLE_HTTP2, 12030},
    {CURLE_HTTP2_STREAM, 12030},
    {CURLE_SSL_CERTPROBLEM, 12044},
    {CURLE_SSL_CACERT_BADFILE, 12045},
    {CURLE_PEER_FAILED_VERIFICATION, 12045},
    {CURLE_SSL_INVALIDCERTSTATUS, 12057},
    {CURLE_SSL_CONNECT_ERROR, 12157},
    {CURLE_SSL_ENGINE_NOTFOUND, 12175},
    {CURLE_SSL_ENGINE_SETFAILED, 12175},
    {CURLE_SSL_CIPHER, 12175},
    {CURLE_SSL_ENGINE_INITFAILED, 12175},
    {CURLE_SSL_ISSUER_ERROR, 12175},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, 12175},
    {CURLE_SSL_CRL_BADFILE, 12175},
    {CURLE_SSL_SHUTDOWN_FAILED, 12175},
    {CURLE_SSL_CLIENTCERT, 12044},
};

}  // namespace

std::uint32_t platform_error_number(int curl_code) {
    for (const CodeRow& row : kCodes) {
        if (row.curl == curl_code) return row.number;
    }
    return kInternalError;
}

// The kinds made with a text keep the number in it; the others drop it. No row of `kCodes` yields
// 12037 or 12038, so those cases serve only callers that bring their own number.
HttpError platform_error(std::uint32_t number) {
    switch (number) {
        case 12002: return HttpError::timeout();
        case 12005:
        case 12006: return HttpError::bad_url(fmt::format("winhttp {}", number));
        case 12007: return HttpError::name_resolution();
        case 12017: return HttpError::cancelled();
        case 12029:
        case 12030: return HttpError::connection();
        case 12037:
        case 12038:
        case 12044:
        case 12045:
        case 12057:
        case 12157:
        case 12175: return HttpError::tls(fmt::format("winhttp secure failure {}", number));
        default: return HttpError::other(fmt::format("winhttp error {}", number));
    }
}

}  // namespace vuro::http::detail
