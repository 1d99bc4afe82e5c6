#include "vuro/webview/net_errors.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vuro::webview {

namespace {

// Failures of the TLS handshake or session itself, not of a certificate
// and not of reaching the peer (the proxy errors in 100-199 are reaching).
constexpr std::array kSecureErrors = {107, 110, 112, 113, 114, 117, 123, 125, 126, 129, 134, 135, 141, 148, 149,
                                      150, 151, 153, 156, 159, 164, 167, 171, 172, 173, 174, 175, 176, 177, 178};

constexpr std::array kHostErrors = {105, 137};

bool among(const auto& list, int code) { return std::ranges::find(list, code) != list.end(); }

}  // namespace

LoadErrorKind net_error_load_kind(int net_error) {
    const int code = std::abs(net_error);
    if (code == 106) return LoadErrorKind::Offline;
    if (among(kHostErrors, code) || (code >= 800 && code < 900 && code != 803)) return LoadErrorKind::HostNotFound;
    if (code == 7 || code == 118 || code == 803) return LoadErrorKind::Timeout;
    if (code >= 200 && code < 300) return LoadErrorKind::Certificate;
    if (among(kSecureErrors, code)) return LoadErrorKind::Secure;
    if (code == 301 || code == 302) return LoadErrorKind::Unsupported;
    if ((code >= 100 && code < 200) || code == 15) return LoadErrorKind::Connection;
    return LoadErrorKind::Other;
}

}  // namespace vuro::webview
