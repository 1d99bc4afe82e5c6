// The shared records: error texts, address readers and diagnostic forms.
#include <gtest/gtest.h>

#include "pellix/adblock/lib/blocking_status.hpp"
#include "pellix/adblock/lib/records.hpp"
#include "pellix/adblock/lib/state_file.hpp"

namespace pellix {
namespace records_test {
namespace {

TEST(Records, ErrorTexts) {
    EXPECT_EQ(adblock_error_text(BlockerError::no_cache_directory()), "no cache directory is available");
    EXPECT_EQ(adblock_error_text(BlockerError::cache("disk full")), "cache file error: disk full");
    EXPECT_EQ(adblock_error_text(BlockerError::compile("bad rule")), "filter compiler error: bad rule");
    EXPECT_EQ(adblock_error_text(BlockerError::job_not_run()), "the background job did not run");
}

TEST(Records, UrlHost) {
    struct Case {
        std::string_view address;
        std::string_view host;
    };
    const Case cases[] = {
        {"https://user:pa@ss@Ads.Example:8443/path?q#f", "Ads.Example"},
        {"http://[2001:db8::1]:8080/x", "2001:db8::1"},
        {"http://[::1", "::1"},
        {"www.example.com/a/b", "www.example.com"},
        {"https://a.example?x=http://b.example/", "a.example"},
        {"https://a.example#frag", "a.example"},
        {"data:text/plain,x", "data"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(adblock_url_host(c.address), c.host) << c.address;
}

TEST(Records, GuessedRequestKinds) {
    struct Case {
        std::string_view address;
        RequestKind kind;
    };
    const Case cases[] = {
        {"https://cdn.example/lib/APP.JS?v=3", RequestKind::script},
        {"https://cdn.example/m.mjs#x", RequestKind::script},
        {"https://cdn.example/site.css", RequestKind::stylesheet},
        {"https://cdn.example/a.b/pic.WebP", RequestKind::image},
        {"https://cdn.example/f/font.woff2", RequestKind::font},
        {"https://cdn.example/v/live.m3u8", RequestKind::media},
        {"https://cdn.example/frame.html", RequestKind::subdocument},
        {"https://api.example/data.json?x=a.js", RequestKind::xhr},
        {"https://cdn.example", RequestKind::other},
        {"https://cdn.example.js", RequestKind::other},
        {"https://cdn.example/", RequestKind::other},
        {"https://cdn.example/folder.js/page", RequestKind::other},
        {"https://cdn.example/file.", RequestKind::other},
        {"https://cdn.example/archive.tar.gz", RequestKind::other},
        {"relative/script.js", RequestKind::script},
    };
    for (const Case& c : cases) EXPECT_EQ(adblock_guess_request_kind(c.address), c.kind) << c.address;
}

TEST(Records, RequestTypeNames) {
    EXPECT_EQ(adblock_request_type_name(RequestKind::document), "document");
    EXPECT_EQ(adblock_request_type_name(RequestKind::xhr), "xmlhttprequest");
    EXPECT_EQ(adblock_request_type_name(RequestKind::fetch), "xmlhttprequest");
    EXPECT_EQ(adblock_request_type_name(RequestKind::web_socket), "websocket");
    EXPECT_EQ(adblock_request_type_name(RequestKind::other), "other");
    EXPECT_EQ(static_cast<int>(RequestKind::unknown), 13);
}

TEST(Records, DiagnosticTexts) {
    EXPECT_EQ(adblock_blocking_status_debug(BlockingStatus::off()), "Off");
    EXPECT_EQ(adblock_blocking_status_debug(BlockingStatus::waiting_for_lists()), "WaitingForLists");
    EXPECT_EQ(adblock_blocking_status_debug(BlockingStatus::loading()), "Loading");
    EXPECT_EQ(adblock_blocking_status_debug(BlockingStatus::ready(5, {})), "Ready { lists: 5, missing: [] }");
    EXPECT_EQ(adblock_blocking_status_debug(BlockingStatus::ready(1, {"tobrin", "custom-\"x\""})),
              R"(Ready { lists: 1, missing: ["tobrin", "custom-\"x\""] })");
    EXPECT_EQ(adblock_blocking_status_debug(BlockingStatus::failed("no lists\n")), R"(Failed { error: "no lists\n" })");
    EXPECT_EQ(adblock_blocking_status_debug(std::optional<BlockingStatus>()), "None");
    EXPECT_EQ(adblock_blocking_status_debug(std::optional(BlockingStatus::ready(2, {}))),
              "Some(Ready { lists: 2, missing: [] })");

    EXPECT_EQ(adblock_update_outcome_debug(UpdateOutcome::updated()), "Updated");
    EXPECT_EQ(adblock_update_outcome_debug(UpdateOutcome::not_modified()), "NotModified");
    EXPECT_EQ(adblock_update_outcome_debug(UpdateOutcome::not_due()), "NotDue");
    EXPECT_EQ(adblock_update_outcome_debug(UpdateOutcome::failed("https://a.example/: HTTP 500")),
              R"(Failed { error: "https://a.example/: HTTP 500" })");

    EXPECT_EQ(adblock_source_id_debug("easyprivacy"), R"(SourceId("easyprivacy"))");
}

}  // namespace
}  // namespace records_test
}  // namespace pellix
