#include <gtest/gtest.h>

#include "pages/page_records.hpp"

namespace page_records_test {
namespace {

using namespace pellix;

TEST(PageRecords, NavigationStateReadsObjectsAndArrays) {
    const NavigationState expected{"https://a.example/", "A", true, false, true};
    const std::string_view readable[] = {
        R"({"url":"https://a.example/","title":"A","can_go_back":true,"can_go_forward":false,"loading":true})",
        R"( {"loading":true,"extra":[1,{}],"title":"A","url":"https://a.example/","can_go_forward":false,"can_go_back":true} )",
        R"(["https://a.example/","A",true,false,true])",
    };
    for (std::string_view text : readable) EXPECT_EQ(library_navigation_state_from_json(text), expected) << text;
    const std::string_view unreadable[] = {
        R"({"url":"u","title":"t","can_go_back":true,"can_go_forward":false})",
        R"({"url":"u","title":"t","can_go_back":true,"can_go_forward":false,"loading":"no"})",
        R"({"url":"u","url":"v","title":"t","can_go_back":true,"can_go_forward":false,"loading":true})",
        R"(["u","t",true,false])",
        R"(["u","t",true,false,true,1])",
        R"({"url":"u","title":"t","can_go_back":true,"can_go_forward":false,"loading":true} x)",
        "",
        "null",
    };
    for (std::string_view text : unreadable) EXPECT_FALSE(library_navigation_state_from_json(text)) << text;
}

TEST(PageRecords, StringAndValueReaders) {
    EXPECT_EQ(library_json_string_from_str(" \"a\\n\\u00e9\" "), "a\n\u00e9");
    EXPECT_FALSE(library_json_string_from_str("\"a\" b"));
    EXPECT_FALSE(library_json_string_from_str("1"));
    EXPECT_TRUE(library_json_value_from_str("[1,{\"a\":null}]"));
    EXPECT_FALSE(library_json_value_from_str(""));
}

TEST(PageRecords, FindCountsTakeNonNegativeIntegersOnly) {
    const std::pair<std::string_view, FindCounts> cases[] = {
        {R"({"current":2,"total":5})", {2, 5}},
        {R"({"current":-1,"total":5})", {0, 5}},
        {R"({"current":2.0,"total":5})", {0, 5}},
        {R"({"current":1e0,"total":5})", {0, 5}},
        {R"({"current":"2","total":4294967297})", {0, 1}},
        {"null", {0, 0}},
        {"[]", {0, 0}},
        {"", {0, 0}},
        {"{", {0, 0}},
    };
    for (const auto& [answer, counts] : cases) EXPECT_EQ(library_find_counts(answer), counts) << answer;
}

TEST(PageRecords, FindCallsAppendToTheScriptExpression) {
    const std::string script(library_find_script());
    EXPECT_NE(script.find(kFindGlobal), std::string::npos);
    EXPECT_NE(script.find(kFindMarkClass), std::string::npos);
    EXPECT_NE(script.find("CURRENT = \"" + std::string(kFindCurrentClass) + "\""), std::string::npos)
        << "the current match carries the class \"current\"";
    EXPECT_EQ(library_find_search_call("a\"b\nc"), script + ".search(\"a\\\"b\\nc\")");
    EXPECT_EQ(library_find_search_call(""), script + ".search(\"\")");
    EXPECT_EQ(library_find_call("next"), script + ".next()");
}

TEST(PageRecords, DownloadsRoundTripAndReadLeniently) {
    const std::vector<Download> downloads = {
        {-1, "tide-table.txt", "https://files.example/download/tide-table.txt", "/tmp/x/tide-table.txt", 120, 120,
         DownloadDone{}},
        {2, "a \"b\".bin", "https://a.example/b", "", 5, std::nullopt, DownloadFailed{"canceled"}},
        {3, "c", "https://c.example/", "", 0, std::nullopt, DownloadRunning{}},
    };
    std::string text;
    library_downloads_to_json(downloads, text);
    EXPECT_TRUE(text.starts_with(
        R"([{"id":-1,"name":"tide-table.txt","url":"https://files.example/download/tide-table.txt","location":"/tmp/x/tide-table.txt","received":120,"total":120,"state":"Done"},)"));
    EXPECT_NE(text.find(R"("total":null,"state":{"Failed":"canceled"}})"), std::string::npos);
    EXPECT_EQ(library_downloads_from_json(text), downloads);

    std::string empty = "prefix";
    library_downloads_to_json({}, empty);
    EXPECT_EQ(empty, "prefix[]");
    EXPECT_EQ(library_downloads_from_json("[]"), std::vector<Download>{});

    auto minimal = library_downloads_from_json(R"([{"id":7,"name":"n","url":"u","state":"Done","more":1}])");
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->front(), (Download{7, "n", "u", "", 0, std::nullopt, DownloadDone{}}));
    auto signed_in = library_downloads_from_json(
        R"([{"id":7,"name":"n","url":"http://ann:secret@files.example/n","state":"Done"}])");
    ASSERT_TRUE(signed_in);
    EXPECT_EQ(signed_in->front().url, "http://files.example/n");
    EXPECT_TRUE(library_downloads_from_json(R"([[1,"n","u","",0,null,"Running"]])"));
    const std::string_view unreadable[] = {
        R"([{"id":7,"name":"n","url":"u"}])",
        R"([{"id":7,"name":"n","url":"u","state":"Paused"}])",
        R"([{"id":7,"id":8,"name":"n","url":"u","state":"Done"}])",
        R"([[1,"n","u","",0,null]])",
        R"({"id":7})",
        R"([{"id":7,"name":"n","url":"u","state":"Done"},3])",
    };
    for (std::string_view bad : unreadable) EXPECT_FALSE(library_downloads_from_json(bad)) << bad;
}

}  // namespace
}  // namespace page_records_test
