/*
 * Converts text between UTF-8 C strings and QString both ways, copies it into fixed-size buffers
 * and wraps bytes in a readable stream, with most checks at the edges: null, empty, malformed or
 * oversized input.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "text.hpp"

namespace text_test {
namespace {

using namespace vuro::xaml::qt;

TEST(Text, Utf8ToQString) {
    EXPECT_TRUE(shell_utf8_to_qstring(nullptr).isEmpty());
    EXPECT_TRUE(shell_utf8_to_qstring("").isEmpty());
    EXPECT_EQ(shell_utf8_to_qstring("x").size(), 1);
    // The literal is split because a hex escape takes in each hex digit that follows, so the "b"
    // would join "\xFF".
    EXPECT_EQ(shell_utf8_to_qstring("a\xFF"
                                    "b"),
              QString::fromUtf16(u"a\uFFFDb"));
}

TEST(Text, QStringToUtf8EndsAtNulAndRepairsSurrogates) {
    const char16_t with_nul[] = {u'a', 0, u'b'};
    EXPECT_EQ(shell_qstring_to_utf8(QString::fromUtf16(with_nul, 3)), "a");
    EXPECT_EQ(shell_qstring_to_utf8(QString()), "");
    const char16_t lone[] = {u'a', 0xD800, u'z'};
    EXPECT_EQ(shell_qstring_to_utf8(QString::fromUtf16(lone, 3)), "a\xEF\xBF\xBDz");
    EXPECT_EQ(shell_qstring_to_utf8(QString::fromUtf16(u"\U0001F600")), "\xF0\x9F\x98\x80");
}

TEST(Text, TruncatedCopyFromQString) {
    char three[3];
    char four[4];
    // The euro sign needs three UTF-8 bytes and a terminator, so four bytes hold it whole, while
    // three give an empty string rather than a cut sequence.
    shell_copy_utf8_truncated(three, sizeof three, QString::fromUtf16(u"\u20AC"));
    shell_copy_utf8_truncated(four, sizeof four, QString::fromUtf16(u"\u20AC"));
    EXPECT_STREQ(three, "");
    EXPECT_STREQ(four, "\xE2\x82\xAC");
}

TEST(Text, BytesToStream) {
    const char bytes[] = {1, 2, 3};
    EXPECT_EQ(shell_bytes_to_stream(bytes, 0), nullptr);
    EXPECT_EQ(shell_bytes_to_stream(nullptr, 3), nullptr);
    auto stream = shell_bytes_to_stream(bytes, 3);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->size(), 3);
    EXPECT_EQ(stream->pos(), 0);
    EXPECT_EQ(stream->readAll(), QByteArray(bytes, 3));
}

}  // namespace
}  // namespace text_test
