// Single instance between two processes, notification-area menus,
// accessibility read back through Qt's accessibility layer, and the
// inspector, on the real layer, offscreen.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "accessibility.hpp"
#include "badge_icon.hpp"
#include "common/instance_handoff.hpp"
#include "common/status_icons.hpp"
#include "elements.hpp"
#include "host_window.hpp"
#include "single_instance.hpp"
#include "support.hpp"
#include "top_level.hpp"
#include "tray.hpp"
#include "vuro/base/text.hpp"
#include "vuro/xaml/accessibility.h"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/probe.h"
#include "vuro/xaml/windows.h"

namespace services_test {

// A screen reader's side of the accessibility bus: every announcement it hears.
class Reader final : public QObject {
    Q_OBJECT

public:
    std::vector<QDBusMessage> heard;

public slots:
    void hear(const QDBusMessage& message) { heard.push_back(message); }
};

namespace {

using xaml_test::action_named;

using namespace vuro::xaml;
using xaml_test::pump_until;

std::vector<std::string> g_handed;
void record_handoff(const std::uint8_t* text, std::uint32_t length) {
    g_handed.emplace_back(reinterpret_cast<const char*>(text), length);
}

using Services = xaml_test::QtLayer;

// Runs this executable as a later start of `app_id` with the arguments; answers its exit code.
int second_start(const std::string& app_id, const QStringList& arguments) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VURO_TEST_SECOND_INSTANCE", QString::fromStdString(app_id));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted(5000)) return -1;
    // The first start answers from its event loop while the child waits.
    if (!pump_until([&] { return child.state() == QProcess::NotRunning; }, 15000)) return -2;
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -3;
}

TEST_F(Services, ALaterStartHandsItsArgumentsOverAndEnds) {
    using namespace std::string_literals;
    g_handed.clear();
    const std::string app_id = "dev.pellix.test/" + std::to_string(::getpid());
    vuro_xaml_set_instance_callback(&record_handoff);
    EXPECT_EQ(vuro_xaml_claim_instance(""), 1);
    const auto folder = instance_folder(std::getenv("XDG_RUNTIME_DIR"));
    ASSERT_TRUE(folder);
    // A lock file left behind by a start that has ended holds nothing.
    ASSERT_TRUE(ensure_private_folder(*folder));
    {
        std::ofstream left(*folder / (instance_stem(app_id) + ".lock"));
        left << "4194304\nelsewhere\n";
    }
    ASSERT_EQ(vuro_xaml_claim_instance(app_id.c_str()), 1);
    ASSERT_NE(open_window(), nullptr);

    struct stat info {};
    ASSERT_EQ(::stat(folder->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The socket is its user's alone.
    const std::filesystem::path socket = *folder / (instance_stem(app_id) + ".socket");
    ASSERT_EQ(::stat(socket.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u);

    EXPECT_EQ(second_start(app_id, {"--vuro-open-url", "https://a.example/", "", "b"}), 0);
    ASSERT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(g_handed[0], "--vuro-open-url\0https://a.example/\0\0b"s);

    EXPECT_EQ(second_start(app_id, {}), 0);
    ASSERT_EQ(g_handed.size(), 2u);
    EXPECT_EQ(g_handed[1], "");

    // Taken, so the later start ends, but a script URL is never handed on.
    EXPECT_EQ(second_start(app_id, {"--vuro-open-url", "javascript:alert(1)"}), 0);
    EXPECT_EQ(g_handed.size(), 2u);
}

// A sender that never finishes its frame loses its connection; a complete
// frame on the next connection is still taken.
TEST_F(Services, AnIncompleteFrameLosesItsConnection) {
    g_handed.clear();
    const std::string app_id = "dev.pellix.stall/" + std::to_string(::getpid());
    vuro_xaml_set_instance_callback(&record_handoff);
    qt::set_instance_frame_wait_for_tests(100);
    ASSERT_EQ(vuro_xaml_claim_instance(app_id.c_str()), 1);
    const auto folder = instance_folder(std::getenv("XDG_RUNTIME_DIR"));
    ASSERT_TRUE(folder);
    const QString path = QString::fromStdString((*folder / (instance_stem(app_id) + ".socket")).string());
    const std::string frame = encode_handoff("b");
    const std::string_view partials[] = {std::string_view(frame).substr(0, 5), std::string_view(frame).substr(0, 12)};
    for (const std::string_view partial : partials) {
        QLocalSocket stalled;
        stalled.connectToServer(path);
        ASSERT_TRUE(stalled.waitForConnected(2000));
        stalled.write(partial.data(), static_cast<qint64>(partial.size()));
        stalled.flush();
        EXPECT_TRUE(pump_until([&] { return stalled.state() == QLocalSocket::UnconnectedState; }, 10000))
            << partial.size();
    }
    qt::set_instance_frame_wait_for_tests(5000);
    QLocalSocket whole;
    whole.connectToServer(path);
    ASSERT_TRUE(whole.waitForConnected(2000));
    whole.write(frame.data(), static_cast<qint64>(frame.size()));
    EXPECT_TRUE(pump_until([&] { return g_handed.size() == 1; }));
    EXPECT_EQ(g_handed, std::vector<std::string>{"b"});
}

std::vector<std::pair<std::int32_t, std::uint64_t>> g_tray;
void record_tray(std::int32_t quit, std::uint64_t action) { g_tray.emplace_back(quit, action); }

TEST_F(Services, TrayClicksActivateOrOpenTheMenuWhoseItemsReportTheirChoice) {
    g_tray.clear();
    vuro_xaml_set_tray_callback(&record_tray);
    const char* menu =
        "A\t5\t\t\t\t\tOpen & show\nR\t\t3\t\t\t\tCopy\n-\nS\t\t\t\t\t\tMore\nA\t6\t\t\t\t0\tLater\n"
        "E\nR\t\t8\t\t\t\tQuit\n";
    vuro_xaml_status_icon_set("main", "Pellix", "E713", "", 0, 42, menu);
    EXPECT_FALSE(qt::status_icon_image("main").isNull());
    EXPECT_EQ(qt::click_status_icon("main", qt::TrayClick::Left), nullptr);
    EXPECT_EQ(g_tray, (std::vector<std::pair<std::int32_t, std::uint64_t>>{{0, 42}}));

    QMenu* opened = qt::click_status_icon("main", qt::TrayClick::Right);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(action_named(opened, "Copy"), nullptr);  // only the Quit role is shown
    QAction* more = action_named(opened, "More");
    ASSERT_NE(more, nullptr);
    ASSERT_NE(more->menu(), nullptr);
    EXPECT_FALSE(action_named(more->menu(), "Later")->isEnabled());
    action_named(opened, "Open && show")->trigger();
    action_named(opened, "Quit")->trigger();  // quits; never the activation
    EXPECT_EQ(g_tray, (std::vector<std::pair<std::int32_t, std::uint64_t>>{{0, 42}, {0, 5}, {1, 0}}));
    opened->close();

    vuro_xaml_status_icon_set("blank", "", "10000", "/no/such/image.png", 0, 0, "");
    EXPECT_FALSE(qt::status_icon_image("blank").isNull());  // the application's icon
    vuro_xaml_status_icons_retain("blank\n");
    EXPECT_TRUE(qt::status_icon_image("main").isNull());
    EXPECT_EQ(qt::click_status_icon("main", qt::TrayClick::Right), nullptr);
}

// Without a notification area (offscreen) the items are still kept by id,
// in creation order, updated in place, and only the ids named stay.
TEST_F(Services, StatusIconsAreKeptByIdInCreationOrder) {
    const auto shown = [] {
        std::vector<std::string> out;
        for (const StatusIcon& icon : status_icons().items())
            out.push_back(icon.id + " " + std::to_string(icon.number) + " " + vuro::utf16_to_utf8(icon.tooltip));
        return out;
    };
    vuro_xaml_status_icon_set("main", "Pellix", "E713", "", 0, 42, "");
    vuro_xaml_status_icon_set("downloads", "2 downloads", "", "", 0, 0, "");
    vuro_xaml_status_icon_set("main", "Pellix, busy", "E713", "", 0, 42, "");
    EXPECT_EQ(shown(), (std::vector<std::string>{"main 1 Pellix, busy", "downloads 2 2 downloads"}));
    EXPECT_FALSE(qt::status_icon_image("downloads").isNull());
    vuro_xaml_status_icons_retain("downloads");
    EXPECT_EQ(shown(), (std::vector<std::string>{"downloads 2 2 downloads"}));
    EXPECT_TRUE(qt::status_icon_image("main").isNull());
    vuro_xaml_status_icons_retain("");
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(qt::status_icon_image("downloads").isNull());
}

// How many pixels of the icon are (nearly) white.
int white_pixels(const QImage& icon) {
    int count = 0;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) count += icon.pixelColor(x, y).lightness() > 230 ? 1 : 0;
    }
    return count;
}

TEST_F(Services, TheBadgeIsARedDiscWithTheCountOnIt) {
    const QImage seven = qt::draw_badge_icon(1, 7, 32);
    ASSERT_EQ(seven.size(), QSize(32, 32));
    EXPECT_EQ(seven.pixelColor(0, 0).alpha(), 0);  // outside the disc
    EXPECT_EQ(seven.pixelColor(16, 2).rgb(), QColor(0xC4, 0x2B, 0x1C).rgb());
    EXPECT_GT(white_pixels(seven), 0);
    EXPECT_EQ(white_pixels(qt::draw_badge_icon(2, 7, 32)), 0);                      // other kinds: the disc alone
    EXPECT_GT(white_pixels(qt::draw_badge_icon(1, 100, 32)), white_pixels(seven));  // "99+"

    vuro_xaml_set_badge(1, 3);
    EXPECT_FALSE(qt::current_badge_icon().isNull());
    vuro_xaml_set_badge(1, 0);
    EXPECT_TRUE(qt::current_badge_icon().isNull());
}

// On a screen at 200% (the layer's tests run there too, through their own
// entry with QT_SCALE_FACTOR), the badge and a tray icon from a picture are
// made at the screen's pixels, as the system's DPI would have them, where
// they were made at 16 pixels and shown enlarged and blurred.
TEST_F(Services, TheProgramsOwnSmallIconsAreMadeAtAScaledScreensPixels) {
    const double scale = qt::primary_screen_scale();
    if (scale == 1.0) GTEST_SKIP() << "needs a scaled screen";
    const int side = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    const int pixels = static_cast<int>(std::lround(side * scale));
    vuro_xaml_set_badge(1, 3);
    EXPECT_EQ(qt::current_badge_icon().size(), QSize(pixels, pixels));
    EXPECT_DOUBLE_EQ(qt::current_badge_icon().devicePixelRatio(), scale);
    vuro_xaml_set_badge(1, 0);

    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    const std::string path = (std::filesystem::temp_directory_path() / "vuro-scaled-tray.png").string();
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "PNG"));
    vuro_xaml_status_icon_set("scaled", "", "", path.c_str(), 0, 0, "");
    const QPixmap shown = qt::status_icon_image("scaled").pixmap(QSize(side, side), scale);
    EXPECT_EQ(shown.size(), QSize(pixels, pixels));
    vuro_xaml_status_icons_retain("");
    std::filesystem::remove(path);
}

// What a screen reader asks Qt about an element.
struct Asked {
    QAccessible::Role role;
    QString name;
    QString value;
    bool invisible;
};
Asked ask(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (accessible == nullptr) return {QAccessible::NoRole, "<none>", "<none>", false};
    return {accessible->role(), accessible->text(QAccessible::Name), accessible->text(QAccessible::Value),
            accessible->state().invisible != 0};
}

TEST_F(Services, AccessibilityReachesQtsAccessibleInterfaces) {
    const std::vector<std::pair<std::int32_t, QAccessible::Role>> roles = {
        {1, QAccessible::Button},       {2, QAccessible::CheckBox}, {3, QAccessible::Slider},
        {4, QAccessible::EditableText}, {5, QAccessible::Heading},  {6, QAccessible::Graphic},
        {7, QAccessible::ProgressBar},  {8, QAccessible::Grouping}, {9, QAccessible::Tree},
        {10, QAccessible::TreeItem},    {11, QAccessible::PageTab}, {12, QAccessible::PageTabList},
        {13, QAccessible::RadioButton}, {14, QAccessible::List},    {15, QAccessible::ListItem},
        {0, QAccessible::Client},       {16, QAccessible::Client},
    };
    for (auto [code, role] : roles) {
        auto* panel = new QWidget();
        VuroXamlHandle handle = qt::new_handle(panel);
        // Screen readers often meet an element before its semantics arrive.
        ASSERT_NE(QAccessible::queryAccessibleInterface(panel), nullptr);
        vuro_xaml_set_accessibility(handle, "Panel", "", "", code, 2, 0);
        EXPECT_EQ(ask(panel).role, role) << code;
        vuro_xaml_destroy(handle);
    }

    auto* button = new QPushButton();
    VuroXamlHandle handle = qt::new_handle(button);
    vuro_xaml_set_accessibility(handle, "Reload", "Loads the page again", "", 1, 0, 0);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Description), "Loads the page again");
    ASSERT_NE(accessible->actionInterface(), nullptr);  // still a button that can be pressed
    EXPECT_EQ(ask(button).name, "Reload");
    EXPECT_EQ(handle->flags & 0xFF, 1u);

    vuro_xaml_set_accessibility(handle, "", "", "50%", 5, 12, 1);
    const Asked heading = ask(button);
    EXPECT_EQ(heading.role, QAccessible::Heading);
    EXPECT_EQ(heading.name, "Reload");  // an empty name never clears
    EXPECT_EQ(heading.value, "50%");
    EXPECT_TRUE(heading.invisible);
    EXPECT_EQ(handle->flags & 0xFF, 0u);
    VuroXamlProbe probe{};
    vuro_xaml_read_props(handle, &probe);
    EXPECT_EQ(probe.role, 5);
    EXPECT_EQ(probe.heading_level, 9);
    for (char* text : {probe.name, probe.item_status, probe.automation_id, probe.text}) std::free(text);
    vuro_xaml_destroy(handle);

    vuro_xaml_announce("Downloaded", 1);  // no main window: nothing is said
    EXPECT_TRUE(qt::announcements().empty());
    ASSERT_NE(open_window(), nullptr);
    vuro_xaml_announce("Downloaded", 1);
    ASSERT_EQ(qt::announcements().size(), 1u);
    EXPECT_TRUE(qt::announcements().front().important);
    EXPECT_EQ(vuro_xaml_reduce_motion(), 0);
}

// Qt's bridge is on only where a reader can listen: the AT-SPI walk runs
// this on an X server with the accessibility bus, and elsewhere it is skipped.
TEST_F(Services, AnnouncementsReachAListeningScreenReaderFromTheWindow) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) GTEST_SKIP() << "no reader offscreen";
    VuroXamlWindow* window = open_window();
    ASSERT_NE(window, nullptr);
    vuro_xaml_window_show(window);
    QAccessible::queryAccessibleInterface(window->window);  // a reader's first question turns the bridge on
    const auto bridge = [] { return QDBusConnection(QStringLiteral("a11y")); };
    if (!pump_until([&] { return QAccessible::isActive() && bridge().isConnected(); }, 10000))
        GTEST_SKIP() << "no accessibility bus to hear announcements on";
    Reader reader;
    ASSERT_TRUE(bridge().connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                 QStringLiteral("Announcement"), &reader, SLOT(hear(QDBusMessage))));

    vuro_xaml_announce("\u2068report.pdf\u2069 downloaded", 1);
    vuro_xaml_announce("Tab closed", 0);
    ASSERT_TRUE(pump_until([&] { return reader.heard.size() == 2; }, 5000)) << reader.heard.size();
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") +
                         QString::number(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(window->window)));
    const std::pair<QString, int> said[] = {{"report.pdf downloaded", 2}, {"Tab closed", 1}};
    for (std::size_t i = 0; i < 2; ++i) {
        const QDBusMessage& heard = reader.heard[i];
        EXPECT_EQ(heard.path(), path);
        EXPECT_EQ(heard.service(), bridge().baseService());  // Qt's own connection, where the path means the window
        const QList<QVariant> args = heard.arguments();
        ASSERT_EQ(args.size(), 5);
        EXPECT_EQ(args[0].toString(), said[i].first);
        EXPECT_EQ(args[1].toInt(), said[i].second);
        EXPECT_EQ(args[3].value<QDBusVariant>().variant().toString(), said[i].first);
    }
    ASSERT_EQ(qt::announcements().size(), 2u);  // kept for the automation too, as given
    EXPECT_EQ(qt::announcements().front().text, "\u2068report.pdf\u2069 downloaded");
}

std::vector<double> g_taps;
void record_tap(VuroCtx, std::int32_t phase, double x, double, double, double) {
    if (phase == 0) g_taps.push_back(x);
}

// A tab made of a plain panel reads as a stock tab bar's tab does: selected
// as its state says, pressed through the Action interface as a click would.
TEST_F(Services, TappableElementsArePressedAndCarryTheirSelectedState) {
    g_taps.clear();
    auto* panel = new QWidget();
    panel->resize(80, 20);
    VuroXamlHandle handle = qt::new_handle(panel);
    vuro_xaml_enable_gesture(handle, 7, 0, &record_tap);
    vuro_xaml_set_accessibility(handle, "Tab \u20681\u2069", "", "", 11, 0, 0);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(panel);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Tab 1");
    EXPECT_FALSE(accessible->state().selectable);  // no state given yet
    vuro_xaml_set_accessible_state(handle, 1);
    EXPECT_TRUE(accessible->state().selectable);
    EXPECT_TRUE(accessible->state().selected);
    vuro_xaml_set_accessible_state(handle, 0);
    EXPECT_FALSE(accessible->state().selected);
    vuro_xaml_set_accessible_state(handle, 2);  // not a state: kept
    EXPECT_TRUE(accessible->state().selectable);

    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(g_taps, std::vector<double>{40.0});
    vuro_xaml_destroy(handle);

    // Without a tap there is nothing to press.
    auto* plain = new QWidget();
    VuroXamlHandle plain_handle = qt::new_handle(plain);
    vuro_xaml_set_accessibility(plain_handle, "Plain", "", "", 15, 0, 0);
    QAccessibleActionInterface* none = QAccessible::queryAccessibleInterface(plain)->actionInterface();
    EXPECT_TRUE(none == nullptr || !none->actionNames().contains(QAccessibleActionInterface::pressAction()));
    vuro_xaml_set_accessible_state(plain_handle, 1);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(plain)->state().selected);
    vuro_xaml_destroy(plain_handle);
}

// A combo box is named by the name it was given, not by its value, and an
// element met before any semantics still loses the isolation marks.
TEST_F(Services, GivenNamesHoldAndIsolationMarksNeverReachScreenReaders) {
    auto* combo = new QComboBox();
    combo->addItems({"System", "English"});
    VuroXamlHandle handle = qt::new_handle(combo);
    vuro_xaml_set_accessibility(handle, "Language", "Pick \u2068one\u2069", "", 0, 0, 0);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Language");
    EXPECT_EQ(accessible->text(QAccessible::Description), "Pick one");
    EXPECT_EQ(accessible->text(QAccessible::Value), "System");
    vuro_xaml_destroy(handle);

    // The test program installs the layer's factory, as the program does.
    auto* field = new QLineEdit();
    field->setPlaceholderText(QString::fromUtf8("Search \u2068DuckDuckGo\u2069 or enter address"));
    VuroXamlHandle field_handle = qt::new_handle(field);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), "Search DuckDuckGo or enter address") << "a field nothing labels";
    EXPECT_EQ(read->text(QAccessible::Description), "") << "the name is not said twice";
    EXPECT_NE(read->textInterface(), nullptr);  // still Qt's editable text
    vuro_xaml_set_accessibility(field_handle, "Address", "", "", 4, 0, 0);
    EXPECT_EQ(read->text(QAccessible::Name), "Address");
    EXPECT_EQ(read->text(QAccessible::Description), "Search DuckDuckGo or enter address");
    vuro_xaml_destroy(field_handle);

    // Qt describes a control by its tooltip; a bar's button's tooltip is its name.
    for (const char* tip : {"Back", "Go back one page"}) {
        auto* back = new QToolButton();
        back->setToolTip(QString::fromUtf8(tip));
        VuroXamlHandle back_handle = qt::new_handle(back);
        vuro_xaml_set_accessibility(back_handle, "Back", "", "", 1, 0, 0);
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(back);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(QAccessible::Name), "Back");
        EXPECT_EQ(button->text(QAccessible::Description), tip == std::string_view("Back") ? "" : tip) << tip;
        vuro_xaml_destroy(back_handle);
    }
}

std::vector<std::string> g_areas;
void record_area(VuroCtx ctx, std::int32_t area, std::int32_t width, std::int32_t height) {
    g_areas.push_back(std::to_string(ctx) + ":" + std::to_string(area) + ":" + std::to_string(width) + "x" +
                      std::to_string(height));
}
bool area_seen(const std::string& entry) { return std::find(g_areas.begin(), g_areas.end(), entry) != g_areas.end(); }

TEST_F(Services, InspectorPlacesItsPaneBesideTheContentAndReportsBothAreas) {
    g_areas.clear();
    VuroXamlWindow* window = open_window(600, 400);
    VuroXamlHandle root = vuro_xaml_window_root(window);
    VuroXamlHandle content = nullptr;
    VuroXamlHandle pane = nullptr;
    VuroXamlHandle split = vuro_xaml_inspector_new(3, 280, 1, 1, &record_area, &content, &pane);
    ASSERT_NE(split, nullptr);
    vuro_xaml_add_child(root, split);
    vuro_xaml_set_frame(split, 0, 0, 600, 400);
    ASSERT_TRUE(pump_until([] { return area_seen("3:0:320x400") && area_seen("3:1:280x400"); }));
    EXPECT_EQ(qt::widget_of(pane)->geometry(), QRect(0, 0, 280, 400));  // leading: on the left
    EXPECT_EQ(qt::widget_of(content)->geometry(), QRect(280, 0, 320, 400));
    VuroXamlHandle bare = vuro_xaml_inspector_new(1, 100, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_NE(bare, nullptr);
    for (VuroXamlHandle handle : {content, pane, split, root, bare}) vuro_xaml_destroy(handle);
}

}  // namespace
}  // namespace services_test

#include "services_test.moc"
