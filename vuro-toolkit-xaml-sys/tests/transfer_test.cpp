// The transfer format, its two readers, file URI lines, the transfer a drop
// builds from another program's forms, and the per-element state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/transfer.hpp"
#include "vuro/xaml/fake.hpp"
#include "vuro/xaml/fake_presentations.hpp"
#include "vuro/xaml/xaml.h"

namespace transfer_test {
namespace {

using namespace vuro::xaml;
using namespace std::string_literals;

// Cuts the header off a one-item transfer: 8 bytes of mark and version, 4 for the group count and
// 4 for the item count make 16. What is left can be joined into bodies the encoder would not
// write.
std::string item_bytes(std::string_view type, std::string_view data) {
    return transfer_encode({{std::string(type), std::string(data)}}).substr(16);
}

// Writes the header by hand, each count as four bytes with the lowest first, so 40 becomes 28 00
// 00 00 in hex. The counts are not checked against the body, which lets a test state a wrong one.
std::string with_count(std::uint32_t groups, std::uint32_t items, const std::string& body) {
    std::string bytes = "VURODND\1"s;
    for (std::uint32_t value : {groups, items})
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    return bytes + body;
}

TEST(Transfer, EncodingAndTheLayersOwnReading) {
    const std::string empty = transfer_encode({});
    EXPECT_EQ(empty, with_count(1, 0, ""));
    // The two readers differ here: transfer_read accepts a transfer with no items and returns an
    // empty list, while the strict check refuses it.
    ASSERT_TRUE(transfer_read(empty));
    EXPECT_TRUE(transfer_read(empty)->empty());
    EXPECT_FALSE(transfer_well_formed(empty));  // a group needs an item

    const std::vector<TransferItem> items{{"text/plain", "hello"}, {"image/png", "\x89PNG"}};
    EXPECT_EQ(transfer_read(transfer_encode(items)), items);
    // A cut inside the header or in an item's leading bytes reads as truncated: here at 10 of 16
    // header bytes, below at 4 bytes into the item. A cut in the last data byte is reported as
    // invalid instead.
    EXPECT_EQ(transfer_read(empty.substr(0, 10)).error(), "truncated transfer");
    const std::string one = transfer_encode({{"text/plain", "hi"}});
    EXPECT_EQ(transfer_read(one.substr(0, 20)).error(), "truncated transfer");
    EXPECT_EQ(transfer_read(one.substr(0, one.size() - 1)).error(), "invalid transfer");

    std::string forty;
    for (int i = 0; i < 40; ++i) forty += item_bytes("x/y" + std::to_string(i), "d");
    // The reader stops at 32 items and returns those, without an error for the other eight.
    EXPECT_EQ(transfer_read(with_count(1, 40, forty))->size(), 32u);
    // A type may be 255 bytes long: "a/" and 253 letters pass, one letter more fails. The encoder
    // writes both, so the limit is held when reading.
    EXPECT_TRUE(transfer_read(transfer_encode({{"a/" + std::string(253, 'b'), ""}})));
    EXPECT_EQ(transfer_read(transfer_encode({{"a/" + std::string(254, 'b'), ""}})).error(), "invalid transfer");
}

TEST(Transfer, WellFormedTransfersOnly) {
    EXPECT_TRUE(
        transfer_well_formed(transfer_encode({{"text/plain", "x"}, {"application/vnd.vuro.document-tab", ""}})));
    // Each entry breaks one rule or more: a type with parameters, a repeated type, the transfer's
    // own type as an item, nothing before the slash, a byte after the end, no group, a body cut
    // short and a wrong mark. The mark with \0 needs the s suffix, since a plain literal would end
    // at the zero byte.
    for (const std::string& damaged :
         {transfer_encode({{"text/plain;charset=utf-8", "x"}}),
          transfer_encode({{"text/plain", "a"}, {"text/plain", "b"}}),
          transfer_encode({{"application/vnd.vuro.transfer", ""}}), transfer_encode({{"/plain", ""}}),
          transfer_encode({{"text/plain", "x"}}) + "!", with_count(0, 1, item_bytes("text/plain", "")),
          with_count(1, 1, item_bytes("text/plain", "abc")).substr(0, 30),
          "VURODN\0\1"s + with_count(1, 0, "").substr(8)})
        EXPECT_FALSE(transfer_well_formed(damaged)) << damaged.size();
}

TEST(Transfer, FileUriLines) {
    // Backslashes become slashes and the drive follows a third slash. Characters outside ASCII are
    // escaped for each UTF-8 byte, and # is escaped because it would otherwise start a fragment.
    // Each line ends in CR LF, so lines can be joined as they are.
    EXPECT_EQ(file_uri_line("C:\\Users\\a b\\x.txt"), "file:///C:/Users/a%20b/x.txt\r\n");
    EXPECT_EQ(file_uri_line("D:\\dir\\\xC3\xBC.txt"), "file:///D:/dir/%C3%BC.txt\r\n");
    EXPECT_EQ(file_uri_line("/home/a b/x#1.txt"), "file:///home/a%20b/x%231.txt\r\n");
}

TEST(Transfer, DropsFromOtherProgramsBecomeOneTransfer) {
    OfferedData files;
    files.has_files = true;
    // The empty path is skipped, so two lines come out of three entries.
    files.file_paths = {"/tmp/a.txt", "", "/tmp/b c.txt"};
    files.text = "a.txt";
    files.named = {{"text/uri-list", "ignored"}, {"application/x-special", "s"}, {"noslash", "n"}};
    const auto built = drop_transfer(files);
    ASSERT_TRUE(built);
    // Files come first, then text, then the named forms. The named text/uri-list gives way to the
    // one built from the files, and noslash is dropped because it is no type.
    EXPECT_EQ(transfer_read(*built),
              (std::vector<TransferItem>{{"text/uri-list", "file:///tmp/a.txt\r\nfile:///tmp/b%20c.txt\r\n"},
                                         {"text/plain", "a.txt"},
                                         {"application/x-special", "s"}}));
    // The format list is not filtered: it names each offered form as it came, with noslash and
    // with text/uri-list twice, first the named ones and then those for files and text.
    EXPECT_EQ(drop_format_list(files), "text/uri-list\napplication/x-special\nnoslash\ntext/uri-list\ntext/plain\n");

    OfferedData image;
    image.image_png = "png";
    EXPECT_EQ(transfer_read(*drop_transfer(image)), (std::vector<TransferItem>{{"image/png", "png"}}));
    EXPECT_EQ(*drop_transfer(OfferedData{}), transfer_encode({}));

    OfferedData damaged;
    // A transfer that is present but damaged refuses the whole drop, even though usable text is
    // offered beside it.
    damaged.transfer = "VURODN";
    damaged.text = "fallback";
    EXPECT_FALSE(drop_transfer(damaged));  // refused, never read further
    OfferedData whole;
    whole.transfer = transfer_encode({{"text/plain", "x"}});
    EXPECT_EQ(*drop_transfer(whole), *whole.transfer);

    OfferedData many;
    // One item above the 32 that fit. Building refuses the drop, where reading would cut the list
    // off.
    for (int i = 0; i < 33; ++i) many.named.emplace_back("x/y" + std::to_string(i), "d");
    EXPECT_EQ(drop_transfer(many).error(), "transfer too large");
    // Text counts toward the limit of the whole transfer too.
    OfferedData long_text;
    // A text/plain item costs 34 bytes beside its text: 16 of header, 10 for the type and 8 more
    // for the item. A text of limit - 30 therefore ends 4 bytes over, and limit - 34 fills the
    // limit exactly.
    long_text.text = std::string(transfer_limit - 30, 'x');
    const auto refused = drop_transfer(long_text);
    EXPECT_EQ(refused ? "taken" : refused.error(), "transfer too large");
    long_text.text->resize(transfer_limit - 34);
    const auto full = drop_transfer(long_text);
    EXPECT_EQ(full ? full->size() : 0, transfer_limit);
}

int g_releases = 0;
// Owns the produced bytes, because the callback returns a bare pointer that has to stay valid
// after it has returned.
std::string g_produced;
const std::uint8_t* produce_text(VuroXamlHandle, double, double, std::uint64_t* length) {
    g_produced = transfer_encode({{"text/plain", "hello"}});
    *length = g_produced.size();
    return reinterpret_cast<const std::uint8_t*>(g_produced.data());
}
// Null means there is nothing to drag; the length is left unwritten and must not be read.
const std::uint8_t* produce_nothing(VuroXamlHandle, double, double, std::uint64_t*) { return nullptr; }
void count_release(const std::uint8_t*, std::uint64_t) { ++g_releases; }
std::vector<std::string> g_dropped;
int32_t accept_all(VuroXamlHandle, double, double, const char*, int32_t) { return 1; }
int32_t take_drop(VuroXamlHandle, double, double, const std::uint8_t* bytes, std::uint64_t length, int32_t same) {
    // The bytes are copied with their length, since a transfer contains zero bytes and would be
    // cut short as a C string.
    g_dropped.push_back(std::string(reinterpret_cast<const char*>(bytes), length) + (same ? "+same" : ""));
    return 1;
}

TEST(FakeTransfer, DragFromOneElementToAnotherAndDestroyedElementsTakeNothing) {
    namespace fake = vuro::xaml::fake;
    // The layer and the counters are shared by the whole process, so both are cleared before the
    // callbacks are attached.
    fake::reset();
    g_releases = 0;
    g_dropped.clear();
    VuroXamlHandle source = fake::make_control("tab");
    VuroXamlHandle quiet = fake::make_control("tab");
    VuroXamlHandle target = vuro_xaml_container_new();
    vuro_xaml_drag_source(source, &produce_text, &count_release);
    vuro_xaml_drag_source(quiet, &produce_nothing, &count_release);
    vuro_xaml_drop_target(target, &accept_all, &take_drop);

    EXPECT_FALSE(fake::begin_drag(quiet, 1, 1));
    EXPECT_EQ(g_releases, 0);  // nothing produced, nothing to release
    const auto dragged = fake::begin_drag(source, 2, 3);
    ASSERT_TRUE(dragged);
    // One release for the one production. The dragged bytes are used again below, so the result is
    // a copy that outlives the release.
    EXPECT_EQ(g_releases, 1);
    // The session exists only while the drag runs: it is set here and empty after end_drag.
    EXPECT_EQ(current_drag_session().size(), 38u);
    EXPECT_TRUE(fake::drop_on_element(target, 5, 5, *dragged, true));
    fake::end_drag();
    EXPECT_TRUE(current_drag_session().empty());
    EXPECT_EQ(g_dropped, (std::vector<std::string>{*dragged + "+same"}));

    // Fetched before the element is destroyed, so the state can still be inspected afterwards,
    // when it is marked as no longer alive.
    const auto state = transfer_states().find(target);
    vuro_xaml_destroy(target);
    EXPECT_FALSE(state->alive);
    EXPECT_FALSE(fake::drop_on_element(target, 5, 5, *dragged, false));
    vuro_xaml_destroy(source);
    vuro_xaml_destroy(quiet);
    fake::reset();
}

}  // namespace
}  // namespace transfer_test
