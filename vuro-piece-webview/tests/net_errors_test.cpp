#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "vuro/webview/net_errors.hpp"

namespace net_errors_test {
namespace {

using namespace vuro::webview;

TEST(NetErrors, EachEngineErrorReadsAsTheFailureTheUserMet) {
    struct Case {
        int code;
        LoadErrorKind kind;
    };
    const Case cases[] = {
        {-106, LoadErrorKind::Offline},
        {-105, LoadErrorKind::HostNotFound},  // name not resolved
        {-137, LoadErrorKind::HostNotFound},  // name resolution failed
        {-802, LoadErrorKind::HostNotFound},  // DNS server failed
        {-803, LoadErrorKind::Timeout},       // DNS timed out
        {-7, LoadErrorKind::Timeout},
        {-118, LoadErrorKind::Timeout},      // connection timed out
        {-102, LoadErrorKind::Connection},   // refused
        {-101, LoadErrorKind::Connection},   // reset
        {-130, LoadErrorKind::Connection},   // the proxy refused the connection
        {-127, LoadErrorKind::Connection},   // the proxy asks for a sign-in
        {-111, LoadErrorKind::Connection},   // tunnel through the proxy failed
        {-124, LoadErrorKind::Connection},   // unexpected bytes written, not TLS
        {-107, LoadErrorKind::Secure},       // TLS protocol error
        {-113, LoadErrorKind::Secure},       // no common TLS version or cipher
        {-126, LoadErrorKind::Secure},       // bad record MAC
        {-200, LoadErrorKind::Certificate},  // certificate name mismatch
        {-202, LoadErrorKind::Certificate},  // unknown authority
        {-301, LoadErrorKind::Unsupported},
        {-302, LoadErrorKind::Unsupported},
        {-3, LoadErrorKind::Other},    // aborted
        {-324, LoadErrorKind::Other},  // empty response
        {0, LoadErrorKind::Other},
        {102, LoadErrorKind::Connection},  // a positive number reads as its negative
    };
    for (const Case& c : cases) EXPECT_EQ(net_error_load_kind(c.code), c.kind) << c.code;
}

TEST(NetErrors, EachKindTextReadsBackAsItsKind) {
    for (int i = 0; i <= static_cast<int>(LoadErrorKind::Other); ++i) {
        const auto kind = static_cast<LoadErrorKind>(i);
        const auto notice =
            read_notice(R"({"kind":"load-error","error":")" + std::string(load_error_kind_text(kind)) + "\"}");
        ASSERT_TRUE(notice) << i;
        ASSERT_TRUE(std::holds_alternative<LoadError>(*notice)) << i;
        EXPECT_EQ(std::get<LoadError>(*notice).error, kind) << i;
    }
}

}  // namespace
}  // namespace net_errors_test
