// A drag from one element to another within one window, and drops from
// other programs, on the real layer (the desktop's drag loop is played by
// sending the drag events Qt would deliver).
#include <string>
#include <vector>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>

#include "common/transfer.hpp"
#include "drag_drop.hpp"
#include "elements.hpp"
#include "support.hpp"
#include "vuro/xaml/controls.h"

namespace drag_drop_test {
namespace {

using namespace vuro::xaml;

// Owns the bytes handed out by produce_text, which must stay readable after it returns. The next
// call overwrites them.
std::string g_produced;
const std::uint8_t* produce_text(VuroXamlHandle, double, double, std::uint64_t* length) {
    g_produced = transfer_encode({{"text/plain", "hello"}, {"application/vnd.vuro.document-tab", "7"}});
    *length = g_produced.size();
    return reinterpret_cast<const std::uint8_t*>(g_produced.data());
}
// Nothing to free, since g_produced owns the bytes.
void release_nothing(const std::uint8_t*, std::uint64_t) {}

// What the two drop callbacks were given, in call order, and the answer note_formats is to give.
// Tests that use it start by assigning a fresh one, as the global outlives each test.
struct Seen {
    std::vector<std::string> formats;
    std::vector<std::string> drops;
    bool accept = true;
};
Seen g_seen;
int32_t note_formats(VuroXamlHandle, double, double, const char* formats, int32_t) {
    // Recorded before answering, so a refused position counts as asked too.
    g_seen.formats.emplace_back(formats);
    return g_seen.accept ? 1 : 0;
}
int32_t note_drop(VuroXamlHandle, double x, double y, const std::uint8_t* bytes, std::uint64_t length, int32_t same) {
    // Built from pointer and length, so zero bytes inside a transfer are kept. The rest of the
    // entry tells the origin and the position cut to whole numbers: a drop from the same program
    // at (10, 12) ends in "+same@10,12".
    g_seen.drops.push_back(std::string(reinterpret_cast<const char*>(bytes), length) + (same ? "+same" : "") + "@" +
                           std::to_string(int(x)) + "," + std::to_string(int(y)));
    return 1;
}

// Delivers enter, move and drop as the desktop would; answers the drop's action.
Qt::DropAction drag_onto(QWidget* target, const QMimeData& data, Qt::DropActions allowed = Qt::CopyAction) {
    // In the target's own coordinates, since the events are sent straight to it; this is the
    // "@10,12" the tests look for.
    const QPointF at(10, 12);
    QDragEnterEvent enter(at.toPoint(), allowed, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), allowed, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    // A refused move ends the drag without a drop event, so a test can tell a refusal by the drop
    // count standing still.
    if (!move.isAccepted()) return Qt::IgnoreAction;
    QDropEvent drop(at, allowed, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

using DragDrop = xaml_test::QtLayer;

TEST_F(DragDrop, AnElementDragsItsTransferToAnotherElementOfTheWindow) {
    g_seen = Seen{};
    VuroXamlWindow* main = open_window(300, 200);
    VuroXamlHandle root = vuro_xaml_window_root(main);
    VuroXamlHandle source = vuro_xaml_container_new();
    VuroXamlHandle target = vuro_xaml_container_new();
    for (VuroXamlHandle element : {source, target}) vuro_xaml_add_child(root, element);
    // The target starts at 150 in the window, yet its drop is reported at 10,12: positions are
    // relative to the element, not the window.
    vuro_xaml_set_frame(target, 150, 0, 150, 200);
    vuro_xaml_drag_source(source, &produce_text, &release_nothing);
    vuro_xaml_drop_target(target, &note_formats, &note_drop);

    // Takes the place of the mouse gesture that would start a drag. The drag_source call above
    // must come first, as the lookup relies on the source being registered.
    auto data = qt::prepare_drag(*transfer_states().find(source), QPoint(4, 4));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "hello");
    EXPECT_EQ(data->data("application/vnd.vuro.document-tab"), "7");
    EXPECT_EQ(current_drag_session().size(), 38u);
    EXPECT_EQ(drag_onto(qt::widget_of(target), *data), Qt::CopyAction);
    ASSERT_EQ(g_seen.drops.size(), 1u);
    EXPECT_EQ(g_seen.drops[0], g_produced + "+same@10,12");  // byte for byte, no slack
    ASSERT_FALSE(g_seen.formats.empty());
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // transfer's own format is listed first.
    EXPECT_EQ(g_seen.formats[0].rfind("application/vnd.vuro.transfer\n", 0), 0u);
    EXPECT_NE(g_seen.formats[0].find("text/plain\n"), std::string::npos);

    g_seen.accept = false;  // refused at the drop position: nothing dropped
    EXPECT_EQ(drag_onto(qt::widget_of(target), *data), Qt::IgnoreAction);
    // Still the one drop from the accepted drag above.
    EXPECT_EQ(g_seen.drops.size(), 1u);
    for (VuroXamlHandle handle : {source, target, root}) vuro_xaml_destroy(handle);
}

TEST_F(DragDrop, DropsFromOtherProgramsAreConvertedOrRefused) {
    g_seen = Seen{};
    VuroXamlHandle target = vuro_xaml_container_new();
    vuro_xaml_drop_target(target, &note_formats, &note_drop);
    QWidget* element = qt::widget_of(target);

    QMimeData text;
    text.setText("from elsewhere");
    EXPECT_EQ(drag_onto(element, text), Qt::CopyAction);
    ASSERT_EQ(g_seen.drops.size(), 1u);
    EXPECT_EQ(g_seen.drops[0], transfer_encode({{"text/plain", "from elsewhere"}}) + "@10,12");

    QMimeData damaged;
    // The length is given because the bytes are not text: 7 letters, one byte of 1 and four of
    // 0xFF make 12.
    damaged.setData("application/vnd.vuro.transfer", QByteArray("VURODND\1\xFF\xFF\xFF\xFF", 12));
    // Good text beside the damaged transfer: falling back to it would show up as a second drop.
    damaged.setText("ignored");
    drag_onto(element, damaged);
    EXPECT_EQ(g_seen.drops.size(), 1u);  // a damaged transfer is refused, never read

    const std::size_t asked = g_seen.formats.size();
    // The same text was taken above with a copy allowed, so the allowed action alone makes the
    // difference.
    EXPECT_EQ(drag_onto(element, text, Qt::MoveAction), Qt::IgnoreAction);
    EXPECT_EQ(g_seen.formats.size(), asked);  // a move-only drag is refused without asking
    vuro_xaml_destroy(target);
}

// Counts what is read of the offered data; another program answers each read over the desktop.
class CountingMimeData final : public QMimeData {
public:
    // Mutable because retrieveData, which counts, is const.
    mutable int reads = 0;

protected:
    // QMimeData's getters, such as text() and data(), fetch their content through this method,
    // while listing the formats does not, so the count tells reading from listing.
    QVariant retrieveData(const QString& type, QMetaType preferred) const override {
        ++reads;
        return QMimeData::retrieveData(type, preferred);
    }
};

TEST_F(DragDrop, PointerMovesListTheFormatsAndOnlyTheDropReadsTheData) {
    g_seen = Seen{};
    VuroXamlHandle target = vuro_xaml_container_new();
    vuro_xaml_drop_target(target, &note_formats, &note_drop);
    QWidget* element = qt::widget_of(target);
    CountingMimeData data;
    // Qt stores an image under a type of its own; the list checked below offers it as image/png.
    data.setImageData(QImage(64, 48, QImage::Format_RGB32));
    data.setText("caption");
    data.setData("application/x-note", "n");

    const QPoint at(10, 12);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(element, &enter);
    for (int i = 0; i < 3; ++i) {
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(element, &move);
        EXPECT_TRUE(move.isAccepted());
    }
    EXPECT_EQ(data.reads, 0);
    // One enter and three moves, each asking once.
    ASSERT_EQ(g_seen.formats.size(), 4u);
    EXPECT_EQ(g_seen.formats.back(), "application/x-note\nimage/png\ntext/plain\n");

    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(element, &drop);
    EXPECT_GT(data.reads, 0);
    ASSERT_EQ(g_seen.drops.size(), 1u);
    // The image is in the format list but not in the transfer, which carries the text first and
    // then the custom format.
    EXPECT_EQ(g_seen.drops[0], transfer_encode({{"text/plain", "caption"}, {"application/x-note", "n"}}) + "@10,12");
    vuro_xaml_destroy(target);
}

// Another program's text as a process with the web engine reads it over X:
// whole while the drag comes over, empty once it is dropped.
class EmptiedAtDrop final : public QMimeData {
public:
    // Switched on by the test between the last move and the drop.
    bool dropped = false;

protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override {
        // Empty whatever the type asked for, while the list of formats stays as it was.
        if (dropped) return QString();
        return QMimeData::retrieveData(type, preferred);
    }
};

// The text the field last reported through its callback.
std::string g_field_text;
void note_field_text(VuroCtx, const char* text) { g_field_text = text; }

TEST_F(DragDrop, TextDroppedOnAFieldLandsThereWhenTheDropReadsEmpty) {
    VuroXamlWindow* main = open_window(300, 200);
    VuroXamlHandle root = vuro_xaml_window_root(main);
    VuroXamlHandle field = vuro_xaml_text_field_new("ab", "", 1, &note_field_text);
    vuro_xaml_add_child(root, field);
    vuro_xaml_set_frame(field, 0, 0, 300, 30);
    QWidget* edit = qt::widget_of(field);
    EmptiedAtDrop data;
    data.setText("dropped");

    // The field is 300 wide and holds only "ab", so a drop at 290 goes to the end of the text and
    // gives "abdropped".
    const QPoint at(290, 12);  // past the end of the text
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &move);
    ASSERT_TRUE(move.isAccepted());
    // From here each read comes back empty, so the text that lands must have been read during the
    // enter or the move. A field that first read it at the drop would have nothing to insert.
    data.dropped = true;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(g_field_text, "abdropped");
    for (VuroXamlHandle handle : {field, root}) vuro_xaml_destroy(handle);
}

}  // namespace
}  // namespace drag_drop_test
