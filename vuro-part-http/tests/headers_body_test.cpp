/*
 * Pins down the small pieces that HTTP messages are built from: header lists, chained body
 * readers, one-shot reader slots and digests chosen by algorithm name. The header test carries one
 * merged list on into its filter and lookup checks, so a wrong merge also shows up further down.
 * Everything runs in memory, without a network or a clock.
 */
#include <gtest/gtest.h>

#include "vuro/http/body.hpp"
#include "vuro/http/digest.hpp"
#include "vuro/http/headers.hpp"

namespace vuro::http {
namespace headers_body_test {
namespace {

TEST(Headers, NamesCompareByAsciiCaseOnly) {
    EXPECT_TRUE(header_name_equals("Content-Type", "CONTENT-TYPE"));
    // An underscore does not match a hyphen, and a trailing space counts as part of the name, so
    // callers must trim first.
    EXPECT_FALSE(header_name_equals("content_type", "content-type"));
    EXPECT_FALSE(header_name_equals("content-type ", "content-type"));
    EXPECT_TRUE(header_in_class("Content-Type", HeaderClass::BodyDescription));
    EXPECT_FALSE(header_in_class("content_type", HeaderClass::BodyDescription));
    EXPECT_TRUE(header_in_class("Proxy-Authorization", HeaderClass::Credentials));
}

TEST(Headers, MergeRemoveAndFilterKeepOrder) {
    // A name in the second list drops every entry of that name from the first: both "Accept" and
    // "ACCEPT" go, and "accept" lands after "X-A". Repeats inside the second list, such as "X-B",
    // all survive.
    HeaderList merged = http_headers_merge({{"Accept", "*/*"}, {"X-A", "1"}, {"ACCEPT", "again"}},
                                           {{"accept", "text/html"}, {"X-B", "1"}, {"X-B", "2"}});
    EXPECT_EQ(merged, (HeaderList{{"X-A", "1"}, {"accept", "text/html"}, {"X-B", "1"}, {"X-B", "2"}}));

    HeaderList list{{"Cookie", "a"}, {"X", "1"}, {"authorization", "b"}, {"Content-Length", "3"}, {"X", "2"}};
    http_headers_remove_class(list, HeaderClass::Credentials);
    EXPECT_EQ(list, (HeaderList{{"X", "1"}, {"Content-Length", "3"}, {"X", "2"}}));
    http_headers_remove_named(list, "x");
    EXPECT_EQ(list, (HeaderList{{"Content-Length", "3"}}));

    HeaderList filtered = http_headers_filtered_copy(merged, [](const Header& h) { return h.first != "X-B"; });
    EXPECT_EQ(filtered, (HeaderList{{"X-A", "1"}, {"accept", "text/html"}}));
    // With "X-B" present twice, the lookup gives the first value.
    EXPECT_EQ(http_response_header(merged, "x-b"), "1");
    EXPECT_FALSE(http_response_header(merged, "x-c"));
}

TEST(BodyChain, ReadsEachReaderInTurnAndSkipsEmptyOnes) {
    BodyChain chain;
    chain.push(std::make_unique<MemoryReader>(Bytes{}));
    chain.push(std::make_unique<MemoryReader>(bytes_of("abc")));
    chain.push(std::make_unique<MemoryReader>(bytes_of("de")));
    std::uint8_t buffer[8];
    // The buffer could hold all five bytes, yet a read stops where one reader ends. The empty
    // reader must be passed over within the same call, because a result of 0 tells the caller that
    // the whole chain has ended.
    EXPECT_EQ(chain.read(buffer), 3u);
    EXPECT_EQ(chain.read(buffer), 2u);
    EXPECT_EQ(chain.read(buffer), 0u);
    BodyChain empty;
    EXPECT_EQ(empty.read(buffer), 0u);

    auto slot = make_reader_slot(std::make_unique<MemoryReader>(bytes_of("once")));
    std::unique_ptr<BodyReader> taken = slot->take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(*read_to_end(*taken), bytes_of("once"));
    // The slot hands its reader out once, and a second take gives null.
    EXPECT_FALSE(slot->take());
}

TEST(Digest, HexOfSha256AndMd5ByName) {
    struct Case {
        std::string_view algorithm;
        std::optional<std::string> hex;
    };
    // Case is ignored, but the hyphen is required, and an unknown name gives no value instead of a
    // default algorithm.
    const Case cases[] = {
        {"MD5", "900150983cd24fb0d6963f7d28e17f72"},
        {"md5", "900150983cd24fb0d6963f7d28e17f72"},
        {"SHA-256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"sha-256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"SHA-256-sess", std::nullopt},
        {"SHA256", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(http_digest_hex(c.algorithm, "abc"), c.hex) << c.algorithm;
}

}  // namespace
}  // namespace headers_body_test
}  // namespace vuro::http
