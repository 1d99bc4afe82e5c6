#include <gtest/gtest.h>

#include "pages/request_filter.hpp"
#include "vuro/testing/support.hpp"

namespace request_filter_test {
namespace {

using namespace pellix;
namespace wv = vuro::webview;

constexpr std::string_view kBase = "https://vuro-resource.invalid/3/";

// Runs the filter over one request and answers what reached the blocker.
struct Probe {
    std::optional<BlockRequest> seen;
    bool verdict = false;

    bool run(std::optional<std::string> base, std::string_view url, std::optional<std::string_view> page,
             wv::ResourceKind kind, bool main_frame) {
        auto filter = library_request_filter_with(
            [this](const BlockRequest& request) {
                seen = request;
                return verdict;
            },
            std::move(base));
        return filter(wv::ContentRequest{url, page, "GET", kind, main_frame});
    }
};

TEST(RequestFilter, TurnsFixtureAddressesBackIntoPublicOnes) {
    struct Case {
        std::string_view url;
        std::string_view expected;
    };
    const Case cases[] = {
        {"https://vuro-resource.invalid/3/https/ads.example/adserver/banner.js",
         "https://ads.example/adserver/banner.js"},
        {"https://vuro-resource.invalid/3/http/example.com/", "http://example.com/"},
        {"https://vuro-resource.invalid/3/ftp/example.com/", "https://vuro-resource.invalid/3/ftp/example.com/"},
        {"https://vuro-resource.invalid/4/https/example.com/", "https://vuro-resource.invalid/4/https/example.com/"},
        {"https://example.com/x", "https://example.com/x"},
    };
    for (const Case& c : cases) {
        Probe probe;
        probe.run(std::string(kBase), c.url, "https://vuro-resource.invalid/3/https/news.example/",
                  wv::ResourceKind::Script, false);
        ASSERT_TRUE(probe.seen);
        EXPECT_EQ(probe.seen->url, c.expected) << c.url;
        EXPECT_EQ(probe.seen->source_url, "https://news.example/");
        EXPECT_EQ(probe.seen->kind, RequestKind::script);
    }
    Probe plain;
    plain.run(std::nullopt, "https://vuro-resource.invalid/3/https/a.example/", std::nullopt, wv::ResourceKind::Image,
              false);
    EXPECT_EQ(plain.seen->url, "https://vuro-resource.invalid/3/https/a.example/");
    EXPECT_EQ(plain.seen->source_url, "");
}

TEST(RequestFilter, MainFrameRequestsAreDocumentsAndTheVerdictIsTheAnswer) {
    Probe probe;
    probe.verdict = true;
    EXPECT_TRUE(probe.run(std::nullopt, "https://a.example/", std::nullopt, wv::ResourceKind::Other, true));
    EXPECT_EQ(probe.seen->kind, RequestKind::document);
    EXPECT_TRUE(probe.seen->main_frame);
    probe.verdict = false;
    EXPECT_FALSE(probe.run(std::nullopt, "https://a.example/x.js", "https://a.example/", wv::ResourceKind::Xhr, false));
    EXPECT_EQ(probe.seen->kind, RequestKind::xhr);
}

TEST(StoredListRead, ReadsFilesAndLeavesOutMissingOnes) {
    vuro::testing::TempDir dir;
    StoredList present;
    present.id = "easylist";
    present.path = dir.write("easylist.txt", "||ads.example^\n");
    StoredList empty;
    empty.id = "empty";
    empty.path = dir.write("empty.txt", "");
    StoredList gone;
    gone.id = "gone";
    gone.path = dir.file("gone.txt");

    const auto input = library_stored_list_read(present, "level light");
    ASSERT_TRUE(input);
    EXPECT_EQ(input->id, "easylist");
    EXPECT_EQ(input->label, "level light");
    EXPECT_EQ(*input->bytes, "||ads.example^\n");
    const auto none = library_stored_list_read(empty, "x");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->bytes->empty());
    EXPECT_FALSE(library_stored_list_read(gone, "x"));
}

TEST(DiagnosticForms, QuoteAndEscapeTheirTexts) {
    EXPECT_EQ(library_content_rules_error_debug({"rules-1", "bad \"selector\"\n"}),
              R"(ContentRulesError { id: "rules-1", message: "bad \"selector\"\n" })");
    EXPECT_EQ(vuro::persist::DbError(vuro::persist::DbErrorKind::CommittedRefreshFailed, "x").debug(),
              R"(DbError { kind: CommittedRefreshFailed, message: "x" })");
}

}  // namespace
}  // namespace request_filter_test
