/*
 * Tests the binary form of a drag-and-drop payload and the reading of file paths from a URI list.
 * A payload holds items, and an item holds entries of a MIME type and raw bytes. On the wire come
 * seven signature bytes and a version byte, the item count, then per item an entry count and its
 * entries. The encoder and the decoder are each tested against the limits, because Wire can write
 * bytes that the encoder refuses. The URI list tests at the end stand apart and expect a list to
 * be accepted whole or not at all.
 */
#include <gtest/gtest.h>

#include "vuro/spec/transfer.hpp"

namespace vuro {
namespace transfer_test {
namespace {

using namespace std::string_view_literals;

// The outer list holds items, the inner ones pairs of type and data. Nothing is checked here, so
// tests can build payloads that the encoder has to refuse.
TransferPayload payload(std::initializer_list<std::initializer_list<std::pair<std::string, std::string>>> items) {
    TransferPayload p;
    for (const auto& item : items) {
        TransferItem built;
        for (const auto& [type, data] : item) built.entries.push_back(spec_transfer_entry(type, data));
        p.items.push_back(std::move(built));
    }
    return p;
}

std::string data_text(const TransferEntry& entry) {
    const ByteView bytes = spec_entry_bytes(entry);
    // Built from a byte range, so zero bytes are kept and compared like the others.
    return {bytes.begin(), bytes.end()};
}

void expect_same(const TransferPayload& a, const TransferPayload& b) {
    // The size assertions guard the indexing below. A failed one leaves this helper but not the
    // test that called it.
    ASSERT_EQ(a.items.size(), b.items.size());
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        ASSERT_EQ(a.items[i].entries.size(), b.items[i].entries.size());
        for (std::size_t e = 0; e < a.items[i].entries.size(); ++e) {
            EXPECT_EQ(a.items[i].entries[e].type, b.items[i].entries[e].type);
            EXPECT_EQ(data_text(a.items[i].entries[e]), data_text(b.items[i].entries[e]));
        }
    }
}

// Raw wire bytes for payloads the encoder would refuse.
struct Wire {
    Bytes bytes{'V', 'U', 'R', 'O', 'D', 'N', 'D', 0x01};
    Wire& u32(std::uint32_t v) {
        // Least significant byte first, so 1 is written as 01 00 00 00.
        for (int s = 0; s < 32; s += 8) bytes.push_back(static_cast<std::uint8_t>(v >> s));
        return *this;
    }
    Wire& text(std::string_view t) {
        bytes.insert(bytes.end(), t.begin(), t.end());
        return *this;
    }
    Wire& entry(std::string_view type, std::string_view data) {
        // Both lengths come before both contents. Tests that need a false length write the parts
        // by hand instead.
        return u32(static_cast<std::uint32_t>(type.size()))
            .u32(static_cast<std::uint32_t>(data.size()))
            .text(type)
            .text(data);
    }
};

TEST(Transfer, RoundTripKeepsItemsEntriesAndBytes) {
    const auto original = payload({
        {{"text/plain", "hello"}, {"text/uri-list", "file:///tmp/x\r\n"}},
        {{"text/plain", ""}, {"application/x-tab+json", std::string("\0\xff\x01", 3)}},
    });
    const auto bytes = spec_transfer_encode(original);
    ASSERT_TRUE(bytes);
    const auto decoded = spec_transfer_decode(*bytes);
    ASSERT_TRUE(decoded);
    expect_same(original, *decoded);
    // "text/plain" occurs in both items but is listed once, at its first place.
    EXPECT_EQ(spec_payload_types(*decoded),
              (std::vector<std::string>{"text/plain", "text/uri-list", "application/x-tab+json"}));
    EXPECT_EQ(spec_item_data_for_type(decoded->items[0], "text/plain")->size(), 5u);
    // Types are compared with case, so a different spelling finds nothing.
    EXPECT_FALSE(spec_item_data_for_type(decoded->items[0], "Text/Plain"));
}

TEST(Transfer, ExactBytesOfASmallPayload) {
    const auto bytes = spec_transfer_encode(payload({{{"a/b", "xy"}}}));
    ASSERT_TRUE(bytes);
    // The whole payload is 29 bytes: 8 for signature and version, 4 for the item count, 4 for the
    // entry count, 8 for the two lengths, then 3 and 2 for the contents.
    EXPECT_EQ(*bytes, Wire().u32(1).u32(1).entry("a/b", "xy").bytes);
}

TEST(Transfer, ItemAndEntryCounts) {
    TransferPayload largest;
    for (int i = 0; i < 256; ++i) {
        TransferItem item;
        for (int e = 0; e < 32; ++e) item.entries.push_back(spec_transfer_entry("x/t" + std::to_string(e), "d"));
        largest.items.push_back(item);
    }
    const auto encoded = spec_transfer_encode(largest);
    ASSERT_TRUE(encoded);
    // 256 items of 32 entries are still accepted; the cases below go one past each limit or down
    // to none.
    EXPECT_TRUE(spec_transfer_decode(*encoded));

    TransferPayload too_many = largest;
    too_many.items.push_back(largest.items[0]);
    EXPECT_FALSE(spec_transfer_encode(too_many));
    EXPECT_FALSE(spec_transfer_encode(TransferPayload{}));

    TransferPayload wide = payload({{{"a/b", ""}}});
    // With the entry already there this makes 33.
    for (int e = 0; e < 32; ++e) wide.items[0].entries.push_back(spec_transfer_entry("y/t" + std::to_string(e), ""));
    EXPECT_FALSE(spec_transfer_encode(wide));
    EXPECT_FALSE(spec_transfer_encode(TransferPayload{{TransferItem{}}}));
}

TEST(Transfer, TypesAreUniquePerItemOnly) {
    EXPECT_FALSE(spec_transfer_encode(payload({{{"text/plain", "a"}, {"text/plain", "b"}}})));
    // Types that differ in case count as different, as they do in lookups.
    EXPECT_TRUE(spec_transfer_encode(payload({{{"text/plain", "a"}, {"Text/Plain", "b"}}})));
    EXPECT_TRUE(spec_transfer_encode(payload({{{"text/plain", "a"}}, {{"text/plain", "b"}}})));
    EXPECT_FALSE(spec_transfer_decode(Wire().u32(1).u32(2).entry("a/b", "1").entry("a/b", "2").bytes));
}

TEST(Transfer, MimeRule) {
    for (std::string type : {"text/plain", "application/vnd.a+b", "x/!#$&+-.^_", "A1/b2"})
        EXPECT_TRUE(spec_mime_type_valid(type)) << type;
    for (std::string type :
         {"text/plain;charset=utf-8", "textplain", "/plain", "text/", "a/b/c", "text/pl ain", "t\u00e9xt/plain", ""})
        EXPECT_FALSE(spec_mime_type_valid(type)) << type;
    // 2 + 253 gives 255 bytes, the longest type accepted; one more is refused when checked alone,
    // when encoding and when decoding.
    const std::string longest = "a/" + std::string(253, 'b');
    const std::string too_long = longest + "b";
    EXPECT_TRUE(spec_mime_type_valid(longest));
    EXPECT_FALSE(spec_mime_type_valid(too_long));
    EXPECT_TRUE(spec_transfer_encode(payload({{{longest, "d"}}})));
    EXPECT_FALSE(spec_transfer_encode(payload({{{too_long, "d"}}})));
    EXPECT_TRUE(spec_transfer_decode(Wire().u32(1).u32(1).entry(longest, "d").bytes));
    EXPECT_FALSE(spec_transfer_decode(Wire().u32(1).u32(1).entry(too_long, "d").bytes));
}

TEST(Transfer, ReservedTypeIsRefusedBothWays) {
    // The payload's own MIME type may not appear as an entry, and one such entry refuses the
    // payload even next to a valid one.
    EXPECT_FALSE(spec_transfer_encode(payload({{{"text/plain", "a"}, {std::string(kTransferMimeType), "b"}}})));
    EXPECT_FALSE(spec_transfer_decode(Wire().u32(1).u32(1).entry(kTransferMimeType, "b").bytes));
}

TEST(Transfer, SixtyFourMebibytesAtMost) {
    const std::size_t overhead = 12 + 4 + 8 + 3;  // header, entry count, entry header, "a/b"
    TransferPayload full = payload({{{"a/b", std::string(kTransferMaxBytes - overhead, 'x')}}});
    auto bytes = spec_transfer_encode(full);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), kTransferMaxBytes);
    EXPECT_TRUE(spec_transfer_decode(*bytes));

    // One data byte more, with its length field to match: refused for its size alone.
    bytes->push_back('x');
    // Byte 20 is the lowest byte of the data length: 12 header bytes, 4 for the entry count, 4 for
    // the type length. The length is 64 MiB - 27 = 0x3FFFFE5, so adding 1 makes E5 into E6 and
    // needs no carry.
    bytes->at(20) += 1;
    EXPECT_FALSE(spec_transfer_decode(*bytes));
    full.items.push_back(payload({{{"a/b", ""}}}).items[0]);  // its count alone passes the limit
    EXPECT_FALSE(spec_transfer_encode(full));
    // Back to a single item, so that the next refusal comes from one data byte too many.
    full.items.pop_back();
    full.items[0].entries[0] = spec_transfer_entry("a/b", std::string(kTransferMaxBytes - overhead + 1, 'x'));
    EXPECT_FALSE(spec_transfer_encode(full));
}

TEST(Transfer, DecodeRefusesDamagedInput) {
    const Bytes good = Wire().u32(1).u32(1).entry("a/b", "xy").bytes;
    // The undamaged bytes must decode, or the refusals below would prove nothing.
    ASSERT_TRUE(spec_transfer_decode(good));
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each case breaks one rule. Eleven bytes is one short of the header; "data past the end"
    // claims 9 bytes where 2 follow. In "huge lengths" the two lengths added in 32 bits would wrap
    // to 0xFFFFFFFE, so the bounds check has to hold without relying on such a sum.
    std::vector<Case> cases = {
        {"eleven bytes", Bytes(good.begin(), good.begin() + 11)},
        {"item count 0", Wire().u32(0).bytes},
        {"item count 257", Wire().u32(257).bytes},
        {"entry count 0", Wire().u32(1).u32(0).bytes},
        {"entry count 33", Wire().u32(1).u32(33).bytes},
        {"trailing byte", Wire().u32(1).u32(1).entry("a/b", "xy").text("!").bytes},
        {"data past the end", Wire().u32(1).u32(1).u32(3).u32(9).text("a/bxy").bytes},
        {"type past the end", Wire().u32(1).u32(1).u32(200).u32(0).text("a/b").bytes},
        {"missing item", Wire().u32(2).u32(1).entry("a/b", "xy").bytes},
        {"invalid type", Wire().u32(1).u32(1).entry("a b/c", "").bytes},
        {"huge lengths", Wire().u32(1).u32(1).u32(0xFFFFFFFF).u32(0xFFFFFFFF).bytes},
    };
    Bytes signature = good;
    signature[3] = 'X';
    cases.push_back({"signature", signature});
    Bytes version = good;
    version[7] = 0x02;
    cases.push_back({"version 2", version});
    for (const Case& c : cases) EXPECT_FALSE(spec_transfer_decode(c.bytes)) << c.what;
}

TEST(Transfer, EveryTruncationAndByteFlipIsHandled) {
    const auto bytes =
        spec_transfer_encode(payload({{{"text/plain", "hello"}, {"text/html", "<b>x</b>"}}, {{"a/b", ""}}}));
    ASSERT_TRUE(bytes);
    // A shortened payload is refused at any cut, since the counts and lengths before the cut
    // promise more bytes than remain.
    for (std::size_t n = 0; n < bytes->size(); ++n)
        EXPECT_FALSE(spec_transfer_decode(ByteView(bytes->data(), n))) << "prefix " << n;
    for (std::size_t i = 0; i < bytes->size(); ++i) {
        Bytes damaged = *bytes;
        // The result is left open because a changed byte inside the data can still give a valid
        // payload.
        damaged[i] ^= 0xA5;
        (void)spec_transfer_decode(damaged);  // must neither crash nor read out of bounds
    }
}

std::optional<std::vector<std::string>> paths_of(std::string_view list) {
    // Views the characters as bytes without copying, so zero and non-ASCII bytes reach the parser
    // unchanged.
    return spec_file_paths_from_uri_list(ByteView(reinterpret_cast<const std::uint8_t*>(list.data()), list.size()));
}

using Paths = std::vector<std::string>;

TEST(UriList, FileUrisBecomeLocalPaths) {
    // Before a drive letter and colon the leading slash is dropped, while "/tmp/x" below keeps its
    // own.
    EXPECT_EQ(paths_of("file:///C:/Users/a%20b.txt"), Paths{"C:/Users/a b.txt"});
    EXPECT_EQ(paths_of("file://localhost/tmp/x"), Paths{"/tmp/x"});
    EXPECT_EQ(paths_of("file:///tmp/x"), Paths{"/tmp/x"});
    // Comments and blank lines are skipped, CRLF and LF both end a line, and spaces around a URI
    // are trimmed. Escapes are decoded bytewise with either case of hex digit: %2F becomes a
    // slash, and %c3%a9 together make one character.
    EXPECT_EQ(paths_of("# dropped\r\n\r\n  file:///a  \r\n\nfile:///b%2Fc%c3%a9\n"), (Paths{"/a", "/b/c\u00e9"}));
    EXPECT_EQ(paths_of("file:///ab"), Paths{"/ab"});
}

TEST(UriList, AnyBadLineRefusesTheWholeList) {
    for (std::string_view list : {
             "file:///a\nhttps://example.com/b"sv,
             "file:///a\nfile://server/b"sv,
             "file://LOCALHOST/b"sv,
             "file://localhostx/b"sv,
             "file:///a?b"sv,
             "file:///a#b"sv,
             "file:///a%2"sv,
             "file:///a%zz"sv,
             "file:///a%00b"sv,
             "file:///a\0b"sv,
             "file:///a%ff"sv,
             "file://"sv,
             ""sv,
             "# only a comment\n\n"sv,
             "\xff"sv,
         })
        EXPECT_FALSE(paths_of(list)) << list;
}

TEST(UriList, AtMost256Paths) {
    std::string list;
    for (int i = 0; i < 256; ++i) list += "file:///p" + std::to_string(i) + "\n";
    EXPECT_EQ(paths_of(list)->size(), 256u);
    list += "file:///one-more\n";
    // One path too many refuses the list instead of cutting it to 256.
    EXPECT_FALSE(paths_of(list));
}

}  // namespace
}  // namespace transfer_test
}  // namespace vuro
