/*
 * Covers both ends of page messaging: the script that gives a page its message function for a list
 * of names, and the report built from each envelope the page posts. The report takes its origin
 * from the view's address and its frame flag from the caller.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vuro/webview/page_bridge.hpp"

namespace page_bridge_test {
namespace {

using namespace vuro::webview;

TEST(PageBridge, ScriptEmbedsTheNamesAsACompactArray) {
    // With no names there is nothing to install, so no script is produced at all.
    EXPECT_EQ(build_bridge_script({}), "");
    const std::vector<std::string> names = {"fav", "say \"hi\""};
    const std::string script = build_bridge_script(names);
    EXPECT_TRUE(script.starts_with(R"((()=>{if(window.vuroMessage)return;const NAMES=["fav","say \"hi\""];let next=)"))
        << script;
    EXPECT_TRUE(script.ends_with("send(n,String(t)).catch(()=>{});}})});}})();")) << script;
    EXPECT_NE(script.find("w.postMessage(JSON.stringify({vuroMessage:name,id:id,payload:text}));"), std::string::npos);
}

TEST(PageBridge, OriginComesFromTheAddress) {
    struct Case {
        const char* url;
        const char* origin;
    };
    // The default port 443 is dropped and 8080 is kept. Addresses without a host give the text
    // null, while text that does not parse gives an empty origin.
    const Case cases[] = {
        {"https://a.test:443/x?y", "https://a.test"},
        {"http://a.test:8080/", "http://a.test:8080"},
        {"about:blank", "null"},
        {"data:text/html,x", "null"},
        {"", ""},
        {"not a url", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(page_origin(c.url), c.origin) << c.url;
}

TEST(PageBridge, ReportNamesTheViewAndFrameNotTheMessage) {
    // The envelope claims bank.test and the main frame, but both claims are ignored. Its missing
    // payload becomes an empty string.
    auto report = page_message_report(R"({"vuroMessage":"x","id":9,"origin":"https://bank.test","main_frame":true})",
                                      "https://page.test/a", false);
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, R"({"id":9,"name":"x","payload":"","origin":"https://page.test","main_frame":false})");

    auto framed = page_message_report(R"({"vuroMessage":"x","id":1,"payload":"p"})", "https://page.test/", true);
    EXPECT_EQ(*framed, R"({"id":1,"name":"x","payload":"p","origin":"https://page.test","main_frame":true})");
}

TEST(PageBridge, InvalidEnvelopesRaiseNothing) {
    EXPECT_FALSE(page_message_report(R"({"id":1})", "https://p/", true));
    EXPECT_FALSE(page_message_report("not json", "https://p/", true));
    // A payload may be absent, but if present it must be a string; an object is rejected.
    EXPECT_FALSE(page_message_report(R"({"vuroMessage":"x","id":1,"payload":{}})", "https://p/", true));
}

TEST(PageBridge, IllFormedTextIsRepaired) {
    // The byte 0xff is never valid UTF-8, so it becomes U+FFFD, the bytes ef bf bd, and the
    // message survives.
    auto report = page_message_report("{\"vuroMessage\":\"x\",\"id\":1,\"payload\":\"\xff\"}", "https://p/", true);
    ASSERT_TRUE(report);
    EXPECT_NE(report->find("\"payload\":\"\xef\xbf\xbd\""), std::string::npos) << *report;
}

}  // namespace
}  // namespace page_bridge_test
