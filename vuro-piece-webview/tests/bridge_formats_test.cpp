/*
 * Checks the readers and writers of the JSON texts that the web view's bridge exchanges. Written
 * texts are compared byte for byte, and readers return an empty optional for input that does not
 * fit. The envelope and message report readers skip unknown fields but refuse a repeated known
 * one. Whether an array may stand in for an object depends on the format: envelopes and blocked
 * loads accept it, message and media reports do not.
 */
#include <gtest/gtest.h>

#include <string>

#include "vuro/webview/bridge_formats.hpp"

namespace bridge_formats_test {
namespace {

using namespace vuro::webview;

TEST(BridgeFormats, EnvelopeAcceptsOnlyItsOwnShapes) {
    struct Case {
        const char* text;
        bool accepted;
    };
    // The id has to be a plain unsigned integer, so -1, 1.0 and "1" all fail. The payload may be
    // left out but not be null. In the array form the places are name, id and optional payload,
    // which is why one or four elements fail.
    const Case cases[] = {
        {R"({"vuroMessage":"a","id":1})", true},
        {R"({"id":1,"payload":"x","vuroMessage":"a","extra":[1,{"y":null}]})", true},
        {R"(["a",1])", true},
        {R"(["a",1,"x"])", true},
        {R"({"id":1,"payload":"x"})", false},
        {R"({"vuroMessage":"a","id":-1})", false},
        {R"({"vuroMessage":"a","id":1.0})", false},
        {R"({"vuroMessage":"a","id":"1"})", false},
        {R"({"vuroMessage":"a","id":1,"payload":null})", false},
        {R"({"vuroMessage":"a","id":1,"id":2})", false},
        {R"(["a"])", false},
        {R"(["a",1,"x","y"])", false},
        {R"("a")", false},
        {R"({"vuroMessage":"a","id":1} x)", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_envelope(c.text).has_value(), c.accepted) << c.text;
    }
    // This id is UINT64_MAX. Reading it through a double would round it to 2^64 and lose the exact
    // value, so it has to be parsed as an integer.
    EXPECT_EQ(*read_envelope(R"(["a",18446744073709551615])"), (Envelope{"a", UINT64_MAX, ""}));
    EXPECT_EQ(*read_envelope(R"({"vuroMessage":"a","id":1})"), (Envelope{"a", 1, ""}));
}

TEST(BridgeFormats, MessageReportIsWrittenByteForByteAndReadsBack) {
    // The payload holds a backslash followed by the letter n and also a real line feed, so an
    // escaping step that mixes up the two shows in the text or on reading back.
    const WebScriptMessage message{"fav", "q\"b\\n\nx", "https://a.test", true};
    const std::string text = write_message_report(7, message);
    EXPECT_EQ(text, R"({"id":7,"name":"fav","payload":"q\"b\\n\nx","origin":"https://a.test","main_frame":true})");
    auto read = read_message_report(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (MessageReport{7, message}));
}

TEST(BridgeFormats, MessageReportDefaultsAndRejections) {
    // A missing origin reads as empty and a missing main_frame as false; name, payload and id have
    // no default.
    auto bare = read_message_report(R"({"name":"n","payload":"p","id":3,"other":1.5})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(*bare, (MessageReport{3, {"n", "p", "", false}}));
    EXPECT_FALSE(read_message_report(R"({"id":3,"name":"n"})"));
    EXPECT_FALSE(read_message_report(R"([3,"n","p"])"));
    EXPECT_FALSE(read_message_report(R"({"name":"n","payload":"p"})"));
    // A repeated key is refused even when both values agree.
    EXPECT_FALSE(read_message_report(R"({"id":3,"id":3,"name":"n","payload":"p"})"));
    EXPECT_FALSE(read_message_report(R"({"id":3,"name":"n","name":"m","payload":"p"})"));
}

TEST(BridgeFormats, ReplyIsWrittenByteForByte) {
    // No value is written as null and an empty string as "", so the receiver can tell the two
    // apart.
    EXPECT_EQ(write_reply(5, std::nullopt), R"({"vuroMessageReply":5,"value":null})");
    EXPECT_EQ(write_reply(18446744073709551615u, std::string("a\"\x01")),
              R"({"vuroMessageReply":18446744073709551615,"value":"a\"\u0001"})");
    EXPECT_EQ(write_reply(1, std::string()), R"({"vuroMessageReply":1,"value":""})");
}

TEST(BridgeFormats, NewTabRequestRoundTrips) {
    EXPECT_EQ(write_new_tab_request("https://x/", true), R"({"url":"https://x/","background":true})");
    EXPECT_EQ(*read_new_tab_request(R"({"url":"u","background":false})"), (NewTabRequest{"u", false}));
    EXPECT_FALSE(read_new_tab_request(R"({"url":"u"})"));
}

TEST(BridgeFormats, BlockedLoadsReadAsListOrSingleRecord) {
    auto one = read_blocked_loads(R"({"url":"a","page_url":"b","kind":"image"})");
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, (std::vector<BlockedLoad>{{"a", "b", ResourceKind::Image}}));

    // A kind is either a bare name or an object whose one key is the name and whose value is null.
    auto two = read_blocked_loads(
        R"([{"url":"a","page_url":"b","kind":"web-socket"},{"url":"c","page_url":"d","kind":{"script":null}}])");
    ASSERT_TRUE(two);
    EXPECT_EQ(*two, (std::vector<BlockedLoad>{{"a", "b", ResourceKind::WebSocket}, {"c", "d", ResourceKind::Script}}));

    // An array can be a list of records or one record by position. Its elements are strings here,
    // so it reads as url, page_url and kind of a single load.
    auto positional = read_blocked_loads(R"(["a","b","image"])");
    ASSERT_TRUE(positional);
    EXPECT_EQ(*positional, (std::vector<BlockedLoad>{{"a", "b", ResourceKind::Image}}));

    // These fail for, in turn, a value that is not null, a capital letter, no key, two keys and a
    // number.
    for (const char* kind : {R"({"script":{}})", R"("Script")", R"({})", R"({"script":null,"font":null})", "3"}) {
        const std::string text = std::string(R"({"url":"a","page_url":"b","kind":)") + kind + "}";
        EXPECT_FALSE(read_blocked_loads(text)) << text;
    }
}

TEST(BridgeFormats, ContentRulesErrorAndMediaReport) {
    EXPECT_EQ(*read_content_rules_error(R"({"message":"m","id":"i"})"), (ContentRulesError{"i", "m"}));
    EXPECT_FALSE(read_content_rules_error(R"({"id":"i"})"));
    EXPECT_EQ(*read_media_report(R"({"origin":"o","id":3,"camera":true,"microphone":false})"),
              (MediaReport{3, {"o", true, false}}));
    EXPECT_FALSE(read_media_report(R"({"id":3,"origin":"o","camera":true})"));
    EXPECT_FALSE(read_media_report(R"([3,"o",true,false])"));
}

TEST(BridgeFormats, ResourceKindNamesFollowTheirNumbers) {
    // The hyphenated web-socket is also the spelling the kind field uses in the blocked load test,
    // and the two have to agree for names to be read back.
    EXPECT_EQ(resource_kind_name(ResourceKind::Document), "document");
    EXPECT_EQ(resource_kind_name(ResourceKind::WebSocket), "web-socket");
    EXPECT_EQ(resource_kind_name(ResourceKind::Unknown), "unknown");
}

}  // namespace
}  // namespace bridge_formats_test
