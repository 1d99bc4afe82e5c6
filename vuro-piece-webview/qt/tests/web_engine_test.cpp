// The Qt host against a real web engine, offscreen. One persistent profile
// is shared by the tests (the engine starts once); each test makes its own
// view and waits on what the engine reports, with a deadline.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QWidget>

#include "vuro/spec/app_dirs.hpp"
#include "vuro/testing/crash_reporter.hpp"
#include "vuro/testing/support.hpp"
#include "vuro/webview/bridge_formats.hpp"
#include "vuro/webview/content_filter.hpp"
#include "vuro/webview/content_scripts.hpp"
#include "vuro/webview/download_targets.hpp"
#include "vuro/webview/host.h"
#include "vuro/webview/host_callbacks.hpp"
#include "vuro/webview/prompt_formats.hpp"
#include "vuro/webview/resource_host.hpp"
#include "vuro/webview/script_text.hpp"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/qt_widgets.hpp"
#include "vuro/xaml/shell.h"

#include "../download_move.hpp"
#include "../host_state.hpp"
#include "engine_wait.hpp"

namespace web_engine_test {
namespace {

using namespace vuro::webview;
namespace fs = std::filesystem;

constexpr char kSeparator = '\x1f';
constexpr VuroCtx kContext = 7;

// What the host reported, for the running test.
struct Reports {
    std::vector<std::string> urls;
    std::vector<std::string> kept_pages;
    std::vector<std::string> states;
    std::map<std::uint64_t, std::string> replies;
    std::vector<std::string> filtered;
    std::vector<std::string> prompts;
    std::vector<std::string> notices;
    std::vector<VuroCtx> notice_contexts;
    struct Message {
        std::string text;
        std::string url;
        bool main_frame;
    };
    std::vector<Message> messages;
    std::vector<std::string> links;
    std::function<void(const std::string&)> on_prompt;
    std::function<void(const Message&)> on_message;
};
Reports* reports = nullptr;

void on_url(VuroCtx, const char* url) { reports->urls.emplace_back(url); }
void on_kept_page(VuroCtx, const char* url) { reports->kept_pages.emplace_back(url); }
void on_link(VuroCtx, const char* url) { reports->links.emplace_back(url); }
void on_eval(VuroCtx, uint64_t id, const char* reply) { reports->replies[id] = reply; }
void on_state(VuroCtx, const char* state) { reports->states.emplace_back(state); }
void on_prompt(VuroCtx, const char* document) {
    reports->prompts.emplace_back(document);
    if (reports->on_prompt) reports->on_prompt(document);
}
void on_notice(VuroCtx ctx, const char* document) {
    reports->notices.emplace_back(document);
    reports->notice_contexts.push_back(ctx);
}
int32_t on_filter(uint64_t token, const char* url, const char* source, uint32_t kind, uint8_t main,
                  const char* method) {
    reports->filtered.emplace_back(url);
    return webview_request_filter_hook(token, url, source, kind, main, method);
}
void on_message(VuroCtx, const char* message, const char* url, uint8_t main_frame) {
    reports->messages.push_back({message, url, main_frame != 0});
    if (reports->on_message) reports->on_message(reports->messages.back());
}

std::atomic<int> ad_requests{0};

// More than the small file system the tests mount takes, in bytes of a pattern.
const std::string& big_download() {
    static const std::string bytes = [] {
        std::string pattern(256 * 1024, '\0');
        for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
        return pattern;
    }();
    return bytes;
}

ResourceResponse serve(ResourceRequest request) {
    ResourceResponse response;
    response.content_type = "text/html";
    if (request.path == "index.html") {
        response.body = std::make_shared<const std::string>(
            "<html><head><title>Hello</title></head><body><img id=ad src=ad.png></body></html>");
    } else if (request.path == "bridge.html") {
        response.body = std::make_shared<const std::string>(
            "<html><body><script>window.vuroMessage('echo','ping').then(v=>{document.title='got '+v;});"
            "</script></body></html>");
    } else if (request.path == "ad.png") {
        ++ad_requests;
        response.content_type = "image/png";
    } else if (request.path == "file.bin") {
        response.content_type = "application/octet-stream";
        response.body = std::make_shared<const std::string>("payload");
    } else if (request.path == "missing.html") {
        response.status = 404;
        response.body = std::make_shared<const std::string>("<html><head><title>Our own 404</title></head></html>");
    } else if (request.path == "plain-a.html" || request.path == "plain-b.html") {
        // Two sparse pages a few small words apart, too little for a sample
        // of what the view shows to tell them apart.
        const bool first = request.path == "plain-a.html";
        response.body = std::make_shared<const std::string>(std::string("<html><body><p style='font-size:3px'>") +
                                                            (first ? "one" : "two") + "</p></body></html>");
    } else if (request.path == "field.html") {
        response.body = std::make_shared<const std::string>(
            "<html><body style='margin:0'><input id=field style='position:absolute;left:300px;top:200px;"
            "width:120px;height:30px'></body></html>");
    } else if (request.path == "link.html") {
        response.body = std::make_shared<const std::string>(
            "<html><body style='margin:0'><a id=link href='index.html' style='position:absolute;left:0;top:0;"
            "width:300px;height:200px;display:block'>Harbour</a></body></html>");
    } else if (request.path == "big.bin") {
        response.content_type = "application/octet-stream";
        response.body = std::make_shared<const std::string>(big_download());
    } else if (request.path == "storage.html") {
        response.body = std::make_shared<const std::string>("<html><head><title>Storage</title></head></html>");
    } else {
        return ResourceResponse::not_found();
    }
    return response;
}

using webview_test::wait_until;

class WebEngineTest : public ::testing::Test {
protected:
    WebEngineTest() {
        reports = &seen;
        vuro_webview_xaml_set_eval_callback(&on_eval);
        vuro_webview_xaml_set_state_callback(&on_state);
        vuro_webview_xaml_set_kept_page_callback(&on_kept_page);
        vuro_webview_xaml_set_request_hooks(&on_filter, &on_message);
        vuro_webview_xaml_set_report_callbacks(&on_prompt, &on_notice);
    }
    ~WebEngineTest() override {
        for (VuroXamlHandle view : views) {
            vuro_webview_xaml_destroy(view);
            vuro_xaml_destroy(view);
        }
        reports = nullptr;
    }

    // A shown view on the shared profile (or a private one) serving `page`
    // from the test's resource host.
    VuroXamlHandle open(const std::string& page, const std::string& scripts_json = "", bool private_mode = false) {
        const std::string url = resources.base_url() + page;
        VuroXamlHandle view = vuro_webview_xaml_new(url.c_str(), kContext, &on_url, "", "", "", nullptr, 0, 0,
                                                    private_mode ? "vuro-private-test" : "vuro-test", "",
                                                    private_mode ? 1 : 0, resources.id(), resources.base_url().c_str());
        vuro_webview_xaml_apply_settings(view, 1.0, 1);
        vuro_webview_xaml_set_content_filter(view, filter_token, scripts_json.c_str());
        QWidget* widget = vuro_xaml_handle_widget(view);
        widget->resize(640, 480);
        widget->show();
        views.push_back(view);
        return view;
    }

    // A view of `url` (a page of the test's own server) on the shared
    // profile, shown at 320 x 240 when `shown`, as the engine draws only
    // a shown view; its links go to `on_link` when given.
    VuroXamlHandle open_at(const std::string& url, bool shown = false, VuroWebUrlCallback on_link = nullptr) {
        VuroXamlHandle view =
            vuro_webview_xaml_new(url.c_str(), kContext, &on_url, "", "", "", on_link, 0, 0, "vuro-test", "", 0, 0, "");
        views.push_back(view);
        if (shown) {
            vuro_xaml_handle_widget(view)->resize(320, 240);
            vuro_xaml_handle_widget(view)->show();
        }
        return view;
    }

    // A press and release of the left button at `at` in the page, as a
    // person's click.
    static void left_click(VuroXamlHandle view, QPoint at) {
        QWidget* engine = vuro_xaml_handle_widget(view);
        while (engine->focusProxy() != nullptr) engine = engine->focusProxy();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, at, engine->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(engine, &click);
        }
    }

    bool loaded(const std::string& page) {
        const std::string url = resources.base_url() + page;
        return wait_until([&] { return std::find(seen.urls.begin(), seen.urls.end(), url) != seen.urls.end(); });
    }

    // The reply to a wrapped script, once it came.
    std::string evaluate(VuroXamlHandle view, const std::string& script) {
        return reply_to(view, eval_wrap_script(script));
    }

    // The reply to a page-data request.
    std::string page_data(VuroXamlHandle view, const std::string& request) {
        return reply_to(view, "vuro-web-data:" + request);
    }

    std::string reply_to(VuroXamlHandle view, const std::string& script) {
        const std::uint64_t id = ++last_request;
        vuro_webview_xaml_eval(view, id, script.c_str());
        if (!wait_until([&] { return seen.replies.contains(id); })) {
            ADD_FAILURE() << "no reply to " << script;
            return {};
        }
        return seen.replies[id];
    }

    static std::string value(const std::string& json) { return std::string("1") + kSeparator + json; }

    Reports seen;
    std::vector<VuroXamlHandle> views;
    ResourceRegistration resources = register_resource_handler(&serve);
    std::shared_ptr<ContentFilter> filter = std::make_shared<ContentFilter>(
        RequestFilter([](const ContentRequest& request) { return request.url.ends_with("/ad.png"); }), nullptr, false);
    std::uint64_t filter_token = content_filter_register(filter);
    std::uint64_t last_request = 0;
};

TEST_F(WebEngineTest, APageFromTheResourceHostAnswersEvaluationAndLosesItsBlockedImage) {
    VuroXamlHandle view = open("index.html");
    ASSERT_TRUE(loaded("index.html"));
    EXPECT_EQ(evaluate(view, "document.title"), value("\"Hello\""));

    // The filter was asked in the page's own https terms, and the blocked
    // image never reached the handler.
    const std::string ad = resources.base_url() + "ad.png";
    EXPECT_NE(std::find(seen.filtered.begin(), seen.filtered.end(), ad), seen.filtered.end());
    EXPECT_EQ(evaluate(view, "document.getElementById('ad').naturalWidth"), value("0"));
    EXPECT_EQ(ad_requests.load(), 0);

    EXPECT_EQ(evaluate(view, "throw new RangeError('x')"),
              std::string("0") + kSeparator + "RangeError" + kSeparator + "x");

    // The last state report: loaded, no history, in the framework's address.
    ASSERT_FALSE(seen.states.empty());
    EXPECT_EQ(seen.states.back(), std::string("000") + kSeparator + "1.00" + kSeparator + resources.base_url() +
                                      "index.html" + kSeparator + "Hello");
    EXPECT_EQ(seen.states.front().substr(0, 1), "1");
}

TEST_F(WebEngineTest, AKeptViewTakenOverByANewNodeLeavesTheFirstOneDetached) {
    const std::string url = resources.base_url() + "index.html";
    auto create = [&](VuroCtx ctx) {
        return vuro_webview_xaml_new(url.c_str(), ctx, &on_url, "", "", "", nullptr, 0, 77, "vuro-test", "", 0,
                                     resources.id(), resources.base_url().c_str());
    };
    VuroXamlHandle first = create(kContext);
    views.push_back(first);
    ASSERT_TRUE(loaded("index.html"));
    VuroXamlHandle second = create(kContext + 1);
    views.push_back(second);
    EXPECT_EQ(vuro_xaml_handle_widget(first), vuro_xaml_handle_widget(second));  // the same page lives on

    // The first node's handle no longer reaches the view.
    vuro_webview_xaml_eval(first, 901, "1");
    ASSERT_TRUE(seen.replies.contains(901));
    EXPECT_EQ(seen.replies[901], std::string("0") + kSeparator + "Error" + kSeparator + "no engine");
    EXPECT_EQ(evaluate(second, "document.title"), value("\"Hello\""));
}

TEST_F(WebEngineTest, AStartedViewHasItsEngineAtOnceWithItsPageScriptsAndOnlyOnce) {
    const UserScript marker{std::make_shared<const std::string>("window.startedWithScript = true;")};
    const std::string scripts = page_scripts_json(content_page_scripts({}, {}, std::span(&marker, 1)));
    VuroXamlHandle view = open("index.html", scripts);
    vuro_webview_xaml_eval(view, 950, "1");
    ASSERT_TRUE(seen.replies.contains(950));  // no engine yet: answered at once
    EXPECT_EQ(seen.replies[950], std::string("0") + kSeparator + "Error" + kSeparator + "no engine");

    vuro_webview_xaml_start(view);
    vuro_webview_xaml_start(view);
    vuro_webview_xaml_eval(view, 951, "1");
    EXPECT_FALSE(seen.replies.contains(951));  // the engine answers later
    ASSERT_TRUE(loaded("index.html"));
    EXPECT_EQ(evaluate(view, "window.startedWithScript === true"), value("true"));
    // The later turn that would have made the engine made no second one.
    const QList<QWidget*> children = vuro_xaml_handle_widget(view)->findChildren<QWidget*>();
    EXPECT_EQ(std::ranges::count_if(children, [](QWidget* child) { return child->inherits("QWebEngineView"); }), 1);
}

// The names in this process's environment.
std::set<std::string> environment_names() {
    std::set<std::string> names;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        names.emplace(text.substr(0, text.find('=')));
    }
    return names;
}

// A restored page starts the engine as the window is built, while the
// library's threads open its database and read the environment. A name
// added to the environment then moves it to a larger block and frees the old
// one under them: one of them read freed memory and the browser crashed at
// start. Checked in a fresh process, where no engine has started before.
TEST_F(WebEngineTest, StartingTheEngineAddsNoNameToTheEnvironment) {
    if (std::getenv("VURO_TEST_ALONE") == nullptr)
        GTEST_SKIP() << "runs under StartingTheEngineAddsNoNameToTheEnvironmentAlone";
    const std::set<std::string> before = environment_names();
    VuroXamlHandle view = open("index.html");
    vuro_webview_xaml_start(view);
    ASSERT_TRUE(loaded("index.html"));
    std::set<std::string> added;
    std::ranges::set_difference(environment_names(), before, std::inserter(added, added.end()));
    EXPECT_EQ(added, std::set<std::string>());
}

TEST(WebEngineAlone, StartingTheEngineAddsNoNameToTheEnvironmentAlone) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VURO_TEST_ALONE", "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=WebEngineTest.StartingTheEngineAddsNoNameToTheEnvironment"});
    ASSERT_TRUE(child.waitForStarted(5000));
    EXPECT_TRUE(wait_until([&] { return child.state() == QProcess::NotRunning; }));
    const std::string output = QString::fromUtf8(child.readAll()).toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// The text a view's container shows of its own: nothing but a failure.
std::string own_text(VuroXamlHandle view) {
    std::string text;
    for (QLabel* label : vuro_xaml_handle_widget(view)->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->isVisible()) text += label->text().toStdString();
    }
    return text;
}

TEST_F(WebEngineTest, AViewShowsNoTextOfItsOwnUntilItsEngineFails) {
    VuroXamlHandle view = open("index.html");
    EXPECT_EQ(own_text(view), "") << "before its engine";
    vuro_webview_xaml_start(view);
    ASSERT_TRUE(loaded("index.html"));
    EXPECT_EQ(own_text(view), "");

    // A relative data folder is no private place for the profile.
    const std::string url = resources.base_url() + "index.html";
    VuroXamlHandle failing = vuro_webview_xaml_new(url.c_str(), kContext, &on_url, "", "", "", nullptr, 0, 0,
                                                   "vuro-test-unplaced", "relative/folder", 0, 0, "");
    views.push_back(failing);
    vuro_xaml_handle_widget(failing)->show();
    vuro_webview_xaml_start(failing);
    EXPECT_EQ(own_text(failing), "web engine environment creation failed (no private data folder for the profile)");
}

TEST_F(WebEngineTest, ABridgeMessageIsAnsweredInThePage) {
    const std::vector<std::string> names = {"echo"};
    const std::string scripts = page_scripts_json(content_page_scripts(names, {}, {}));
    VuroXamlHandle view = open("bridge.html", scripts);
    seen.on_message = [&](const Reports::Message& message) {
        auto envelope = read_envelope(message.text);
        ASSERT_TRUE(envelope.has_value()) << message.text;
        EXPECT_EQ(envelope->name, "echo");
        EXPECT_EQ(envelope->payload, "ping");
        vuro_webview_xaml_post_json(view, write_reply(envelope->id, "pong").c_str());
    };
    ASSERT_TRUE(loaded("bridge.html"));
    ASSERT_TRUE(wait_until([&] { return evaluate(view, "document.title") == value("\"got pong\""); }));
    ASSERT_EQ(seen.messages.size(), 1U);
    EXPECT_EQ(seen.messages[0].url, resources.base_url() + "bridge.html");
    EXPECT_TRUE(seen.messages[0].main_frame);
}

TEST_F(WebEngineTest, AnAlertWaitsForItsAnswerThroughThePromptReport) {
    VuroXamlHandle view = open("index.html");
    ASSERT_TRUE(loaded("index.html"));
    seen.on_prompt = [&](const std::string& document) {
        auto report = read_prompt_report(document);
        ASSERT_TRUE(report.has_value()) << document;
        const std::uint64_t id = std::get<Dialog>(*report).id;
        // Answered on a later turn, as a presented dialog would be.
        QTimer::singleShot(0, [view, id] { vuro_webview_xaml_answer_prompt(view, id, "{\"ok\":true}"); });
    };
    EXPECT_EQ(evaluate(view, "alert('hi'); 'after'"), value("\"after\""));
    ASSERT_EQ(seen.prompts.size(), 1U);
    const Dialog dialog = std::get<Dialog>(*read_prompt_report(seen.prompts[0]));
    EXPECT_EQ(dialog.dialog, DialogKind::Alert);
    EXPECT_EQ(dialog.message, "hi");
    EXPECT_EQ(dialog.url, resources.base_url() + "index.html");
}

TEST_F(WebEngineTest, AViewDestroyedWhileADialogWaitsEndsTheWaitSafely) {
    VuroXamlHandle view = open("index.html");
    ASSERT_TRUE(loaded("index.html"));
    const QPointer<QWidget> container = vuro_xaml_handle_widget(view);
    bool destroyed = false;
    seen.on_prompt = [&](const std::string&) {
        QTimer::singleShot(0, [&, view] {
            vuro_webview_xaml_destroy(view);
            vuro_xaml_destroy(view);
            views.clear();
            destroyed = true;
        });
    };
    vuro_webview_xaml_eval(view, ++last_request, eval_wrap_script("confirm('leave?')").c_str());
    ASSERT_TRUE(wait_until([&] { return destroyed; }));
    // The widgets go once the dialog's call has returned, and nothing else is asked.
    EXPECT_TRUE(wait_until([&] { return container.isNull(); }));
    EXPECT_EQ(seen.prompts.size(), 1U);
}

// The engine writes "<name>.download" until the file is whole, so the
// longest name a download is given (a page's 300-byte name, shortened)
// lands as well as a short one.
TEST_F(WebEngineTest, ADownloadGoesWhereTheAnswerSaysAndReportsItsEnd) {
    const fs::path folder = fs::path(::testing::TempDir()) / ("vuro-downloads-" + std::to_string(::getpid()));
    VuroXamlHandle view = open("index.html");
    ASSERT_TRUE(loaded("index.html"));
    for (const std::string& name : {std::string("saved.bin"), std::string(300, 'L') + ".txt"}) {
        fs::create_directories(folder);
        // The application claims its target; the engine must land the download there, not pick another.
        const auto claimed = webview_unique_download_path(folder, name);
        ASSERT_TRUE(claimed) << claimed.error().message();
        const fs::path target = *claimed;
        seen.notices.clear();
        seen.notice_contexts.clear();
        seen.on_prompt = [&](const std::string& document) {
            auto report = read_prompt_report(document);
            ASSERT_TRUE(report.has_value()) << document;
            const Download download = std::get<Download>(*report);
            EXPECT_EQ(download.name, "file.bin");
            EXPECT_EQ(download.size, 7) << "the question tells the size the server gave";
            const std::string answer = "{\"ok\":true,\"paths\":[\"" + target.string() + "\"]}";
            QTimer::singleShot(
                0, [view, id = download.id, answer] { vuro_webview_xaml_answer_prompt(view, id, answer.c_str()); });
        };
        vuro_webview_xaml_navigate(view, (resources.base_url() + "file.bin").c_str());
        auto content = [&] {
            std::ifstream in(target);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        auto finished = [&]() -> std::optional<DownloadNotice> {
            for (const std::string& text : seen.notices) {
                auto notice = read_notice(text);
                if (!notice) continue;
                const auto* download = std::get_if<DownloadNotice>(&*notice);
                if (download != nullptr && download->phase != DownloadPhase::Running) return *download;
            }
            return std::nullopt;
        };
        ASSERT_TRUE(wait_until([&] { return finished().has_value(); })) << name;
        EXPECT_EQ(finished()->phase, DownloadPhase::Done) << finished()->text;
        EXPECT_EQ(content(), "payload");
        EXPECT_EQ(finished()->path, target.string());
        EXPECT_EQ(finished()->received, 7U);
        EXPECT_EQ(fs::directory_iterator(folder)->path(), target) << "no second file beside the claimed one";
        fs::remove_all(folder);
    }
}

// Whether any file under `folder` holds exactly `bytes`.
bool some_file_holds(const fs::path& folder, const std::string& bytes) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error) || entry.file_size(error) != bytes.size()) continue;
        std::ifstream in(entry.path());
        if (std::string(std::istreambuf_iterator<char>(in), {}) == bytes) return true;
    }
    return false;
}

// A person may take their time over a download's question; the engine goes
// on meanwhile, so a page opened in another view loads before the answer.
// Saved, the file lands at its target; declined, or its view gone before
// an answer, nothing of it is left on disk and nothing more is told of it.
TEST_F(WebEngineTest, PagesLoadWhileADownloadQuestionWaitsAndItsAnswerDecidesTheFile) {
    const fs::path folder = fs::path(::testing::TempDir()) / ("vuro-asked-" + std::to_string(::getpid()));
    const fs::path data = std::getenv("VURO_DATA_DIR");
    enum class Answer { save, decline, view_gone };
    for (const Answer answer : {Answer::save, Answer::decline, Answer::view_gone}) {
        SCOPED_TRACE(static_cast<int>(answer));
        fs::create_directories(folder);
        const fs::path target = *webview_unique_download_path(folder, "saved.bin");
        VuroXamlHandle view = open("index.html");
        ASSERT_TRUE(loaded("index.html"));
        seen.urls.clear();
        seen.notices.clear();
        bool answered = false;
        std::string other_title;
        const auto download_notices = [&] {
            std::vector<DownloadNotice> told;
            for (const std::string& text : seen.notices) {
                const auto notice = read_notice(text);
                if (const auto* download = notice ? std::get_if<DownloadNotice>(&*notice) : nullptr)
                    told.push_back(*download);
            }
            return told;
        };
        seen.on_prompt = [&](const std::string& document) {
            const std::uint64_t id = std::get<Download>(*read_prompt_report(document)).id;
            QTimer::singleShot(0, [&, view, id] {
                VuroXamlHandle other = open("storage.html");
                other_title = loaded("storage.html") ? evaluate(other, "document.title") : "no page";
                if (answer == Answer::view_gone) {
                    vuro_webview_xaml_destroy(view);
                    vuro_xaml_destroy(view);
                    std::erase(views, view);
                } else {
                    const std::string reply = answer == Answer::save
                                                  ? "{\"ok\":true,\"paths\":[\"" + target.string() + "\"]}"
                                                  : std::string("{\"ok\":false}");
                    vuro_webview_xaml_answer_prompt(view, id, reply.c_str());
                }
                answered = true;
            });
        };
        vuro_webview_xaml_navigate(view, (resources.base_url() + "file.bin").c_str());
        ASSERT_TRUE(wait_until([&] { return answered; }));
        EXPECT_EQ(other_title, value("\"Storage\""));
        if (answer == Answer::save) {
            ASSERT_TRUE(wait_until([&] {
                return !download_notices().empty() && download_notices().back().phase != DownloadPhase::Running;
            }));
            EXPECT_EQ(download_notices().back().phase, DownloadPhase::Done) << download_notices().back().text;
            EXPECT_EQ(download_notices().back().path, target.string());
            std::ifstream in(target);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "payload");
            EXPECT_FALSE(fs::exists(fs::path(target) += ".download"));
        } else {
            // The engine may still be writing what it was cancelled over.
            EXPECT_TRUE(wait_until([&] { return !some_file_holds(data, "payload"); }));
            EXPECT_TRUE(download_notices().empty());
        }
        EXPECT_FALSE(some_file_holds(data, "payload")) << "nothing held after the answer";
        webview_release_download_path(target);
        fs::remove_all(folder);
    }
}

// A small file system of the test's own, for a target's disk that fills;
// absent where the test may not mount one. It is reached through its open
// folder alone, unmounted from the start, so a test that ends early leaves
// no mount behind.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const fs::path& at) {
        fs::create_directories(at);
        if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") == 0) {
            root_ = vuro::Fd(::open(at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            ::umount2(at.c_str(), MNT_DETACH);
        }
        fs::remove(at);
    }
    bool mounted() const { return static_cast<bool>(root_); }
    fs::path folder() const { return "/proc/self/fd/" + std::to_string(root_.get()); }

private:
    vuro::Fd root_;
};

// A target on another file system than the program's data (a USB stick, a
// share) takes a copy of the whole file: made while the engine told of the
// download's end, it held every window still for as long as a big file took
// to copy. The download reads as running until the file is whole at its
// target; one whose copy fails (the target's disk full) reads as failed
// with the reason, and nothing of it is left under the target's name, in
// its folder or in the program's data.
TEST_F(WebEngineTest, ADownloadToAnotherFileSystemIsCopiedAfterTheEnginesCallAndNamedOnceWhole) {
    const fs::path data = std::getenv("VURO_DATA_DIR");
    const fs::path shared_memory = "/dev/shm";
    struct stat data_info {};
    struct stat shared_memory_info {};
    if (::stat(data.c_str(), &data_info) != 0 || ::stat(shared_memory.c_str(), &shared_memory_info) != 0 ||
        data_info.st_dev == shared_memory_info.st_dev)
        GTEST_SKIP() << shared_memory << " is no file system other than that of " << data << " here";
    const SmallFileSystem small(fs::path(::testing::TempDir()) / ("vuro-small-" + std::to_string(::getpid())));
    VuroXamlHandle view = open("index.html");
    ASSERT_TRUE(loaded("index.html"));
    QWebEngineProfile* profile = vuro_xaml_handle_widget(view)->findChild<QWebEnginePage*>()->profile();
    for (const bool fills : {false, true}) {
        SCOPED_TRACE(fills ? "its disk fills" : "room enough");
        if (fills && !small.mounted()) {
            std::cout << "[  SKIPPED ] a disk that fills: no file system may be mounted here\n";
            continue;
        }
        const fs::path folder =
            fills ? small.folder() : shared_memory / ("vuro-elsewhere-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const fs::path target = *webview_unique_download_path(folder, "big.bin");
        seen.notices.clear();
        const auto ended = [&]() -> std::optional<DownloadNotice> {
            for (const std::string& text : seen.notices) {
                const auto notice = read_notice(text);
                const auto* download = notice ? std::get_if<DownloadNotice>(&*notice) : nullptr;
                if (download != nullptr && download->phase != DownloadPhase::Running) return *download;
            }
            return std::nullopt;
        };
        seen.on_prompt = [&](const std::string& document) {
            const std::uint64_t id = std::get<Download>(*read_prompt_report(document)).id;
            const std::string answer = "{\"ok\":true,\"paths\":[\"" + target.string() + "\"]}";
            QTimer::singleShot(0, [view, id, answer] { vuro_webview_xaml_answer_prompt(view, id, answer.c_str()); });
        };
        // Heard after the host, inside the engine's call that tells of the end.
        std::optional<bool> ended_in_engines_call;
        const QMetaObject::Connection watching =
            QObject::connect(profile, &QWebEngineProfile::downloadRequested, [&](QWebEngineDownloadRequest* download) {
                auto look = [&, download] {
                    if (download->state() == QWebEngineDownloadRequest::DownloadCompleted && !ended_in_engines_call)
                        ended_in_engines_call = ended().has_value();
                };
                QObject::connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, download, look);
                QObject::connect(download, &QWebEngineDownloadRequest::stateChanged, download, look);
                QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, download, look);
            });
        vuro_webview_xaml_navigate(view, (resources.base_url() + "big.bin").c_str());
        ASSERT_TRUE(wait_until([&] { return ended().has_value(); }));
        QObject::disconnect(watching);
        EXPECT_EQ(ended_in_engines_call, std::optional(false));
        if (fills) {
            EXPECT_EQ(ended()->phase, DownloadPhase::Failed);
            EXPECT_EQ(ended()->text, std::make_error_code(std::errc::no_space_on_device).message());
            EXPECT_TRUE(fs::is_empty(folder)) << "neither the file nor its partial file is left";
        } else {
            EXPECT_EQ(ended()->phase, DownloadPhase::Done) << ended()->text;
            EXPECT_EQ(ended()->path, target.string());
            EXPECT_EQ(ended()->received, big_download().size());
            std::ifstream in(target);
            EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == big_download());
            EXPECT_EQ(fs::directory_iterator(folder)->path(), target) << "its partial file is gone";
            fs::remove_all(folder);
        }
        EXPECT_FALSE(some_file_holds(data, big_download())) << "nothing held after the move";
        webview_release_download_path(target);
    }
}

// A full disk fails the copy with its reason, where a write that failed
// unseen would name a short file whole.
TEST(DownloadCopyTest, AFullDiskFailsTheCopyWithItsReason) {
    const fs::path from = fs::path(::testing::TempDir()) / ("vuro-copy-" + std::to_string(::getpid()));
    std::ofstream(from) << "payload";
    const std::atomic<bool> going{false};
    const vuro::Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    if (!full) GTEST_SKIP() << "no /dev/full here";
    EXPECT_EQ(vuro::webview::qt::copy_durably(from, full.get(), going), std::errc::no_space_on_device);
    fs::remove(from);
}

TEST_F(WebEngineTest, ANavigationThatTurnsIntoADownloadLeavesThePageAndItsAddress) {
    VuroXamlHandle view = open("index.html");
    ASSERT_TRUE(loaded("index.html"));
    bool asked = false;
    seen.on_prompt = [&](const std::string& document) {
        auto report = read_prompt_report(document);
        if (!report || !std::holds_alternative<Download>(*report)) return;
        asked = true;
        QTimer::singleShot(0, [view, id = std::get<Download>(*report).id] {
            vuro_webview_xaml_answer_prompt(view, id, "{\"ok\":false}");
        });
    };
    seen.urls.clear();
    vuro_webview_xaml_navigate(view, (resources.base_url() + "file.bin").c_str());
    ASSERT_TRUE(wait_until([&] { return asked && !seen.states.empty() && seen.states.back().front() == '0'; }));
    EXPECT_TRUE(seen.urls.empty()) << "no new page: " << seen.urls.front();
    EXPECT_EQ(seen.kept_pages, std::vector<std::string>{resources.base_url() + "index.html"});
    EXPECT_NE(seen.states.back().find(resources.base_url() + "index.html"), std::string::npos) << seen.states.back();

    // A reload shows the page anew.
    vuro_webview_xaml_reload(view);
    ASSERT_TRUE(wait_until([&] { return !seen.urls.empty(); }));
    EXPECT_EQ(seen.urls, std::vector<std::string>{resources.base_url() + "index.html"});
}

// An address that names no file, as an image a page holds in its own
// text (a data address), is offered under the browser's stand-in name
// for a file without one, not under the engine's ("qwe_download.png").
TEST_F(WebEngineTest, ADownloadOfAnAddressThatNamesNoFileIsOfferedAsDownload) {
    VuroXamlHandle view = open("index.html");
    ASSERT_TRUE(loaded("index.html"));
    std::string name;
    seen.on_prompt = [&](const std::string& document) {
        auto report = read_prompt_report(document);
        if (!report || !std::holds_alternative<Download>(*report)) return;
        name = std::get<Download>(*report).name;
        QTimer::singleShot(0, [view, id = std::get<Download>(*report).id] {
            vuro_webview_xaml_answer_prompt(view, id, "{\"ok\":false}");
        });
    };
    EXPECT_EQ(evaluate(view,
                       "const a = document.createElement('a'); a.download = '';"
                       "a.href = 'data:image/png;base64,iVBORw0KGgo='; a.click(); 1"),
              value("1"));
    ASSERT_TRUE(wait_until([&] { return !name.empty(); }));
    EXPECT_EQ(name, "download.png");
}

// A view that opens straight onto a download shows no page, before or
// after: its load still ends with a report, of no page, every time.
TEST_F(WebEngineTest, ADownloadInAViewThatNeverShowedAPageReportsThatItKeepsNone) {
    int asked = 0;
    int answered = 0;
    seen.on_prompt = [&](const std::string& document) {
        auto report = read_prompt_report(document);
        if (!report || !std::holds_alternative<Download>(*report)) return;
        ++asked;
        QTimer::singleShot(0, [this, &answered, id = std::get<Download>(*report).id] {
            vuro_webview_xaml_answer_prompt(views.back(), id, "{\"ok\":false}");
            ++answered;
        });
    };
    VuroXamlHandle view = open("file.bin");
    ASSERT_TRUE(wait_until([&] { return seen.kept_pages.size() == 1; }));
    vuro_webview_xaml_navigate(view, (resources.base_url() + "file.bin").c_str());
    ASSERT_TRUE(wait_until([&] { return seen.kept_pages.size() == 2; }));
    EXPECT_EQ(seen.kept_pages, (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(seen.urls.empty()) << seen.urls.front();
    // The engine asks about a download only after its load has ended; the
    // view must outlive that question, as the engine reads its page then.
    // The question waits for its answer no longer inside the engine's call,
    // so the test waits for the answer, which reads the test's views.
    ASSERT_TRUE(wait_until([&] { return asked == 2 && answered == 2; }));
}

// The image format plugins this process has loaded so far.
std::set<std::string> image_format_plugins() {
    std::set<std::string> loaded;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (const std::size_t at = line.find("/imageformats/"); at != std::string::npos) loaded.insert(line.substr(at));
    }
    return loaded;
}

// A page is pictured once the engine has drawn it, however little it
// differs from the page before it; so is a reload of the same page. The
// picture is written without loading any image format plugin.
TEST_F(WebEngineTest, APlainPageAndAReloadAreEachPicturedOnceDrawn) {
    VuroXamlHandle view = open("plain-a.html");
    vuro_webview_xaml_apply_settings(view, 1.0, 0);  // the page's scripts have no say in it
    ASSERT_TRUE(loaded("plain-a.html"));
    std::string picture;
    const auto pictured = [&] {
        picture = page_data(view, R"({"operation":"snapshot"})");
        return picture.starts_with(value("\""));
    };
    const std::set<std::string> plugins_before = image_format_plugins();
    ASSERT_TRUE(wait_until(pictured)) << picture;
    EXPECT_EQ(image_format_plugins(), plugins_before);
    const std::string first = picture;

    vuro_webview_xaml_navigate(view, (resources.base_url() + "plain-b.html").c_str());
    ASSERT_TRUE(loaded("plain-b.html"));
    EXPECT_TRUE(wait_until(pictured)) << picture;
    EXPECT_NE(picture, first);

    // The reload's own start and end, as its state reports say.
    const std::size_t reports = seen.states.size();
    vuro_webview_xaml_reload(view);
    ASSERT_TRUE(wait_until([&] {
        const auto started = std::find_if(seen.states.begin() + static_cast<std::ptrdiff_t>(reports), seen.states.end(),
                                          [](const std::string& state) { return state.front() == '1'; });
        return started != seen.states.end() && seen.states.back().front() == '0';
    }));
    EXPECT_TRUE(wait_until(pictured)) << picture;
}

// A server on the loopback address that hands each new connection to
// `accept`; the test servers below are made of one.
class LoopbackServer {
public:
    explicit LoopbackServer(std::function<void(QTcpSocket*)> accept) {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, accept = std::move(accept)] {
            while (QTcpSocket* socket = server.nextPendingConnection()) accept(socket);
        });
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server.serverPort()) + path;
    }

private:
    QTcpServer server;
};

// Asks every request for a sign-in (HTTP Basic, realm "Members") and lets
// only ann with s3cret in, and to the staff page only bob with other; one
// answer per connection.
class SignInServer {
public:
    std::string url() const { return server.url("/members.html"); }
    std::string staff_url() const { return server.url("/staff.html"); }

private:
    // Once the request's head is in (kept on the socket until then).
    static void answer(QTcpSocket& socket) {
        const QByteArray head = socket.property("head").toByteArray() + socket.readAll();
        socket.setProperty("head", head);
        if (!head.contains("\r\n\r\n")) return;
        const bool staff = head.startsWith("GET /staff.html");
        const QByteArray user = staff ? "bob:other" : "ann:s3cret";
        const bool member = head.contains("Authorization: Basic " + user.toBase64());
        const QByteArray body = !member ? "<title>Closed</title>"
                                : staff ? "<title>Staff</title>"
                                        : "<title>Members</title>";
        const QByteArray status =
            member ? "200 OK\r\n" : "401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"Members\"\r\n";
        socket.write("HTTP/1.1 " + status + "Content-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket.disconnectFromHost();
    }
    LoopbackServer server{[](QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(*socket); });
    }};
};

// Each sign-in prompt tells how many answers the site refused before it: a
// wrong password counts, a cancelled prompt does not, so a reload after
// Cancel asks afresh (it read as a refused attempt), and neither does an
// answer the site took, so its ask for another page is a fresh one too (it
// read as refused once the user had signed in).
TEST_F(WebEngineTest, ASignInPromptCountsRefusedAnswersAndACancelStartsAfresh) {
    SignInServer site;
    std::vector<std::string> answers{R"({"ok":true,"user":"ann","password":"wrong"})", R"({"ok":false})",
                                     R"({"ok":false})", R"({"ok":true,"user":"ann","password":"s3cret"})",
                                     R"({"ok":true,"user":"bob","password":"other"})"};
    std::vector<std::uint32_t> failures;
    VuroXamlHandle view = nullptr;
    seen.on_prompt = [&](const std::string& document) {
        auto report = read_prompt_report(document);
        ASSERT_TRUE(report.has_value()) << document;
        const Auth auth = std::get<Auth>(*report);
        failures.push_back(auth.failures);
        const std::string answer = failures.size() <= answers.size() ? answers[failures.size() - 1] : "{}";
        QTimer::singleShot(
            0, [&view, id = auth.id, answer] { vuro_webview_xaml_answer_prompt(view, id, answer.c_str()); });
    };
    view = open_at(site.url(), true);
    ASSERT_TRUE(wait_until([&] { return failures.size() == 2; }));
    EXPECT_EQ(failures, (std::vector<std::uint32_t>{0, 1})) << "the wrong password was refused";
    ASSERT_TRUE(wait_until([&] { return evaluate(view, "document.title") == value("\"Closed\""); }));
    vuro_webview_xaml_reload(view);
    ASSERT_TRUE(wait_until([&] { return failures.size() == 3; }));
    EXPECT_EQ(failures.back(), 0U) << "the reload after Cancel";
    vuro_webview_xaml_reload(view);
    ASSERT_TRUE(wait_until([&] { return evaluate(view, "document.title") == value("\"Members\""); }));
    EXPECT_EQ(failures, (std::vector<std::uint32_t>{0, 1, 0, 0}));
    vuro_webview_xaml_navigate(view, site.staff_url().c_str());
    ASSERT_TRUE(wait_until([&] { return evaluate(view, "document.title") == value("\"Staff\""); }));
    EXPECT_EQ(failures, (std::vector<std::uint32_t>{0, 1, 0, 0, 0}));
    EXPECT_EQ(evaluate(view, "history.length"), value("2")) << "each page once, whenever it was signed in to";
}

// A person may take their time over a sign-in; the engine goes on
// meanwhile, so a page opened in another view loads before the answer.
// Signed in, the page that asked opens in the place of the site's refusal
// (no second history entry); cancelled, the refusal stays and nothing is
// asked again. Each round has a server of its own: the engine keeps the
// credentials a site took.
TEST_F(WebEngineTest, PagesLoadWhileASignInWaitsAndItsAnswerOpensThePageOrLeavesTheRefusal) {
    for (const bool sign_in : {true, false}) {
        SCOPED_TRACE(sign_in);
        SignInServer site;
        seen.urls.clear();
        VuroXamlHandle view = nullptr;
        int asks = 0;
        bool answered = false;
        std::string other_title;
        seen.on_prompt = [&](const std::string& document) {
            const std::uint64_t id = std::get<Auth>(*read_prompt_report(document)).id;
            ++asks;
            QTimer::singleShot(0, [&, id] {
                VuroXamlHandle other = open("storage.html");
                other_title = loaded("storage.html") ? evaluate(other, "document.title") : "no page";
                vuro_webview_xaml_answer_prompt(
                    view, id, sign_in ? R"({"ok":true,"user":"ann","password":"s3cret"})" : R"({"ok":false})");
                answered = true;
            });
        };
        view = open_at(site.url(), true);
        ASSERT_TRUE(wait_until([&] { return answered; }));
        EXPECT_EQ(other_title, value("\"Storage\""));
        const std::string title = sign_in ? "Members" : "Closed";
        EXPECT_TRUE(wait_until([&] { return evaluate(view, "document.title") == value('"' + title + '"'); }));
        EXPECT_EQ(evaluate(view, "history.length"), value("1"));
        EXPECT_EQ(asks, 1);
    }
}

// Serves pages that reach for what is behind a sign-in (ann with s3cret):
// a form that posts to a page and a page that shows an image. Counts the
// requests for what is behind it that came with those credentials and
// without, and the loads of the open pages.
class SignInRequestsServer {
public:
    std::string url(const std::string& path) const { return server.url(path); }
    int refused = 0;
    int signed_in = 0;
    int open_pages = 0;

private:
    // A GIF of one transparent pixel.
    static QByteArray pixel() {
        return QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
    }
    void read(QTcpSocket& socket) {
        const QByteArray head = socket.property("head").toByteArray() + socket.readAll();
        socket.setProperty("head", head);
        if (!head.contains("\r\n\r\n") || socket.property("taken").toBool()) return;
        socket.setProperty("taken", true);
        QByteArray status = "200 OK\r\n";
        QByteArray type = "text/html";
        QByteArray body;
        if (head.startsWith("POST /members.html") || head.startsWith("GET /members.gif")) {
            const bool member = head.contains("Authorization: Basic " + QByteArray("ann:s3cret").toBase64());
            ++(member ? signed_in : refused);
            if (!member) {
                status = "401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"Members\"\r\n";
                body = "<title>Closed</title>";
            } else if (head.startsWith("GET")) {
                type = "image/gif";
                body = pixel();
            } else {
                body = "<title>Members</title>";
            }
        } else if (head.startsWith("GET /form.html")) {
            ++open_pages;
            body = "<title>Form</title><form method=post action=/members.html><input name=a value=1></form>";
        } else {
            ++open_pages;
            body = "<title>Picture</title><img src=/members.gif onload=\"document.title = 'Shown'\">";
        }
        socket.write("HTTP/1.1 " + status + "Content-Type: " + type +
                     "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket.disconnectFromHost();
    }
    LoopbackServer server{[this](QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(*socket); });
    }};
};

// A form's post or an image that meets a sign-in goes again only as the
// engine sends it, with the credentials given: loading the page again in
// its place would post the form a second time unasked, or load the image's
// page anew around it.
TEST_F(WebEngineTest, APostOrAnImageThatMeetsASignInGoesAgainOnlyWithTheAnswer) {
    struct Case {
        std::string page;
        std::string first_title;
        std::string then;  // what the page does next, if anything
        std::string title;
    };
    for (const Case& round : {Case{"/form.html", "Form", "setTimeout(() => document.forms[0].submit())", "Members"},
                              Case{"/picture.html", "", "", "Shown"}}) {
        SCOPED_TRACE(round.page);
        SignInRequestsServer site;
        seen.prompts.clear();
        VuroXamlHandle view = nullptr;
        seen.on_prompt = [&](const std::string& document) {
            const std::uint64_t id = std::get<Auth>(*read_prompt_report(document)).id;
            QTimer::singleShot(0, [&view, id] {
                vuro_webview_xaml_answer_prompt(view, id, R"({"ok":true,"user":"ann","password":"s3cret"})");
            });
        };
        view = open_at(site.url(round.page), true);
        if (!round.then.empty()) {
            ASSERT_TRUE(
                wait_until([&] { return evaluate(view, "document.title") == value('"' + round.first_title + '"'); }));
            evaluate(view, round.then);
        }
        ASSERT_TRUE(wait_until([&] { return evaluate(view, "document.title") == value('"' + round.title + '"'); }));
        EXPECT_EQ(site.refused, 1);
        EXPECT_EQ(site.signed_in, 1);
        EXPECT_EQ(site.open_pages, 1);
        EXPECT_EQ(seen.prompts.size(), 1U);
    }
}

// Serves a page whose script saves a file of the same site (a link with the
// download attribute), and holds each request for the file until the test
// answers it.
class HeldFileServer {
public:
    std::string page_url() const { return server.url("/page.html"); }
    std::string file_url() const { return server.url("/held.bin"); }
    void answer() {
        for (const QPointer<QTcpSocket>& socket : held) {
            if (!socket) continue;
            socket->write(reply("application/octet-stream", "payload"));
            socket->disconnectFromHost();
        }
        held.clear();
    }
    int file_requests = 0;

private:
    static QByteArray reply(const QByteArray& type, const QByteArray& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type +
               "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }
    void read(QTcpSocket* socket) {
        const QByteArray head = socket->property("head").toByteArray() + socket->readAll();
        socket->setProperty("head", head);
        if (!head.contains("\r\n\r\n") || socket->property("taken").toBool()) return;
        socket->setProperty("taken", true);
        if (head.startsWith("GET /held.bin")) {
            ++file_requests;
            held.emplace_back(socket);
            return;
        }
        socket->write(reply("text/html", "<title>Files</title>"));
        socket->disconnectFromHost();
    }
    std::vector<QPointer<QTcpSocket>> held;
    LoopbackServer server{[this](QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
    }};
};

// A download asked for by a frame that has gone by the time the file's server
// answers has no page left to ask in: the tab was closed, went on to another
// site, or the page removed the frame. The engine still hands the download
// over, and reading the page it came from ended the process (Qt 6.4 reads
// it without checking that there is one); it goes unasked now.
TEST_F(WebEngineTest, ADownloadWhoseFrameWentBeforeTheFileCameIsNotAskedAbout) {
    const std::string save =
        "const a = document.createElement('a'); a.download = ''; a.href = '/held.bin';"
        "document.body.append(a); a.click();";
    struct Case {
        const char* what;
        std::string script;  // run in the page to start the download
        std::function<void(VuroXamlHandle)> leave;
    };
    const std::vector<Case> cases{
        {"the tab closed", save + "1",
         [this](VuroXamlHandle view) {
             vuro_webview_xaml_destroy(view);
             vuro_xaml_destroy(view);
             views.clear();
         }},
        {"the tab gone on to another site", save + "1",
         [this](VuroXamlHandle view) {
             const QWebEnginePage* page = vuro_xaml_handle_widget(view)->findChild<QWebEnginePage*>();
             const qint64 left = page->renderProcessPid();
             vuro_webview_xaml_navigate(view, (resources.base_url() + "index.html").c_str());
             ASSERT_TRUE(loaded("index.html"));
             // The page left stays in the engine until its process has unloaded
             // it, a while on loaded cores, and a download that comes meanwhile is
             // still that page's to ask about: once the process is gone, so is the page.
             ASSERT_TRUE(wait_until([&] { return ::kill(static_cast<pid_t>(left), 0) != 0; })) << left;
         }},
        {"the frame removed",
         "const f = document.createElement('iframe'); f.src = '/page.html';"
         "f.onload = () => f.contentWindow.eval(\"" +
             save + "\"); document.body.append(f); 1",
         [this](VuroXamlHandle view) {
             EXPECT_EQ(evaluate(view, "document.querySelector('iframe').remove(); 1"), value("1"));
         }},
    };
    for (const Case& c : cases) {
        HeldFileServer site;
        seen.urls.clear();
        VuroXamlHandle view = open_at(site.page_url(), true);
        ASSERT_TRUE(wait_until([&] { return !seen.urls.empty(); })) << c.what;
        const QPointer<QWebEngineProfile> profile =
            vuro_xaml_handle_widget(view)->findChild<QWebEnginePage*>()->profile();
        int handed_over = 0;
        const QMetaObject::Connection counting = QObject::connect(profile, &QWebEngineProfile::downloadRequested,
                                                                  [&](QWebEngineDownloadRequest*) { ++handed_over; });
        seen.prompts.clear();
        // A question that comes anyway is refused, to be reported below: unanswered, it would hold the test.
        seen.on_prompt = [view](const std::string& document) {
            const auto report = read_prompt_report(document);
            if (!report || !std::holds_alternative<Download>(*report)) return;
            QTimer::singleShot(0, [view, id = std::get<Download>(*report).id] {
                vuro_webview_xaml_answer_prompt(view, id, "{\"ok\":false}");
            });
        };
        EXPECT_EQ(evaluate(view, c.script), value("1")) << c.what;
        ASSERT_TRUE(wait_until([&] { return site.file_requests == 1; })) << c.what;
        c.leave(view);
        site.answer();
        EXPECT_TRUE(wait_until([&] { return handed_over == 1; })) << c.what;
        QObject::disconnect(counting);
        seen.on_prompt = nullptr;
        EXPECT_TRUE(seen.prompts.empty()) << c.what << ": " << seen.prompts.front();
    }
}

// Opens the page's menu as the menu key does, at what has the keyboard; the
// menu once it shows, or none.
QMenu* open_menu_by_key(QWidget* widget) {
    QWidget* engine = widget;
    while (engine->focusProxy() != nullptr) engine = engine->focusProxy();
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Menu, Qt::NoModifier);
        QCoreApplication::sendEvent(engine, &key);
    }
    QMenu* menu = nullptr;
    wait_until([&] {
        for (QMenu* shown : widget->findChildren<QMenu*>())
            if (shown->isVisible()) menu = shown;
        return menu != nullptr;
    });
    return menu;
}

// A site of files: a page with a link to each of two files, and every file
// served as an attachment. It counts the requests for each path.
class FileSiteServer {
public:
    std::string url(const std::string& path) const { return server.url(path); }
    std::map<std::string, int> requests;

private:
    void read(QTcpSocket* socket) {
        const QByteArray head = socket->property("head").toByteArray() + socket->readAll();
        socket->setProperty("head", head);
        if (!head.contains("\r\n\r\n") || socket->property("taken").toBool()) return;
        socket->setProperty("taken", true);
        const QByteArray path = head.split(' ').value(1);
        ++requests[path.toStdString()];
        const bool page = path == "/page.html";
        const QByteArray body = page ? "<body><a id=blocked href='/blocked-link.bin'>One</a>"
                                       "<a id=allowed href='/link.bin'>Two</a></body>"
                                     : "payload";
        const QByteArray type = page ? "text/html" : "application/octet-stream\r\nContent-Disposition: attachment";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    LoopbackServer server{[this](QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
    }};
};

// Every way a download starts asks the page's request filter about its
// address: a link with the download attribute, the page's download call,
// the page menu's Save Link and a navigation whose answer is an
// attachment. A blocked address never reaches its server, nor is a person
// asked where to save it, and an allowed one of the same way, started after
// it, still does and is asked about.
TEST_F(WebEngineTest, EveryWayADownloadStartsIsDecidedByTheRequestFilter) {
    FileSiteServer site;
    seen.urls.clear();
    VuroXamlHandle view = open_at(site.url("/page.html"), true);
    auto blocking = std::make_shared<ContentFilter>(
        RequestFilter([](const ContentRequest& request) { return request.url.find("/blocked") != std::string::npos; }),
        nullptr, false);
    vuro_webview_xaml_set_content_filter(view, content_filter_register(blocking), "");
    ASSERT_TRUE(wait_until([&] { return !seen.urls.empty(); }));
    std::set<std::string> asked_to_save;
    int asks = 0;
    int answers = 0;
    seen.on_prompt = [&](const std::string& document) {
        auto report = read_prompt_report(document);
        if (!report || !std::holds_alternative<Download>(*report)) return;
        asked_to_save.insert(std::get<Download>(*report).url);
        ++asks;
        // Answered in whichever view asked.
        QTimer::singleShot(0, [this, &answers, id = std::get<Download>(*report).id] {
            for (VuroXamlHandle open : views) vuro_webview_xaml_answer_prompt(open, id, "{\"ok\":false}");
            ++answers;
        });
    };
    QWidget* widget = vuro_xaml_handle_widget(view);
    QWebEnginePage* page = widget->findChild<QWebEnginePage*>();
    const auto save_link = [&](const std::string& path) {
        const std::string id = path.starts_with("/blocked") ? "blocked" : "allowed";
        ASSERT_EQ(evaluate(view, "document.getElementById('" + id + "').focus(); document.activeElement.id"),
                  value("\"" + id + "\""));
        QMenu* menu = open_menu_by_key(widget);
        ASSERT_NE(menu, nullptr);
        page->triggerAction(QWebEnginePage::DownloadLinkToDisk);
        menu->close();
    };
    const struct {
        const char* way;
        std::string blocked, allowed;  // paths of the site
        std::function<void(const std::string&)> start;
    } cases[] = {
        {"download attribute", "/blocked-attribute.bin", "/attribute.bin",
         [&](const std::string& path) {
             EXPECT_EQ(evaluate(view, "const a = document.createElement('a'); a.download = ''; a.href = '" + path +
                                          "'; a.click(); 1"),
                       value("1"));
         }},
        {"page's download call", "/blocked-call.bin", "/call.bin",
         [&](const std::string& path) { page->download(QUrl(QString::fromStdString(site.url(path)))); }},
        {"Save Link", "/blocked-link.bin", "/link.bin", save_link},
        // Last: the blocked navigation leaves the page for the engine's error page.
        {"attachment navigation", "/blocked-navigation.bin", "/navigation.bin",
         [&](const std::string& path) { vuro_webview_xaml_navigate(view, site.url(path).c_str()); }},
    };
    const auto asked = [&](const std::string& path) {
        return std::find(seen.filtered.begin(), seen.filtered.end(), site.url(path)) != seen.filtered.end();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        c.start(c.blocked);
        ASSERT_TRUE(wait_until([&] { return asked(c.blocked); }));
        c.start(c.allowed);
        ASSERT_TRUE(wait_until([&] { return asked(c.allowed) && site.requests[c.allowed] == 1; }));
        EXPECT_EQ(site.requests[c.blocked], 0);
        // The allowed one's question comes after the blocked one's would have.
        EXPECT_TRUE(wait_until([&] { return asked_to_save.contains(site.url(c.allowed)); }));
        EXPECT_FALSE(asked_to_save.contains(site.url(c.blocked)));
    }
    // What one view's filter blocked, a view without a filter still saves.
    seen.urls.clear();
    VuroXamlHandle unfiltered = open_at(site.url("/page.html"), true);
    ASSERT_TRUE(wait_until([&] { return !seen.urls.empty(); }));
    vuro_xaml_handle_widget(unfiltered)
        ->findChild<QWebEnginePage*>()
        ->download(QUrl(QString::fromStdString(site.url("/blocked-navigation.bin"))));
    EXPECT_TRUE(wait_until([&] { return asked_to_save.contains(site.url("/blocked-navigation.bin")); }));
    // The answers read the test's views.
    EXPECT_TRUE(wait_until([&] { return answers == asks; }));
}

// Serves a download that never ends by itself: the headers and the first
// bytes of a body, the rest only when the test says.
class StalledDownloadServer {
public:
    std::string url() const { return server.url("/stalled.bin"); }
    void finish() {
        for (const QPointer<QTcpSocket>& socket : sockets) {
            if (socket && socket->property("answered").toBool()) socket->write(QByteArray(4096 - 11, 'x'));
        }
    }
    // Ends every connection before its body is whole, as a network that drops.
    void break_off() {
        for (const QPointer<QTcpSocket>& socket : sockets) {
            if (socket) socket->abort();
        }
    }
    int answers = 0;       // requests answered, a download started again among them
    bool started = false;  // the headers and the first bytes have gone out

private:
    void accept(QTcpSocket* socket) {
        sockets.push_back(socket);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (socket->property("answered").toBool()) return;
            socket->setProperty("answered", true);
            answers += 1;
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this] { started = true; });
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                "Content-Disposition: attachment; filename=\"stalled.bin\"\r\n"
                "Content-Length: 4096\r\n\r\nfirst bytes");
        });
    }
    std::vector<QPointer<QTcpSocket>> sockets;
    LoopbackServer server{[this](QTcpSocket* socket) { accept(socket); }};
};

class StalledDownloadTest : public WebEngineTest {
protected:
    StalledDownloadTest() { fs::create_directories(folder); }
    // The engine can still be writing or dropping a cancelled download's file
    // in the folder; a destructor that throws would end the whole program.
    ~StalledDownloadTest() override {
        EXPECT_TRUE(wait_until([&] {
            std::error_code busy;
            fs::remove_all(folder, busy);
            return !busy;
        })) << folder;
    }

    // Starts the stalled download from a fresh view, answered with a claimed
    // target, and waits until it runs; answers its prompt id.
    std::uint64_t start(VuroXamlHandle& view) {
        // A prompt may still come after this returns: the answer reads members only.
        seen.on_prompt = [this, &view](const std::string& document) {
            download_prompt = std::get<Download>(*read_prompt_report(document)).id;
            const std::string answer = "{\"ok\":true,\"paths\":[\"" + (folder / "stalled.bin").string() + "\"]}";
            QTimer::singleShot(
                0, [view, id = download_prompt, answer] { vuro_webview_xaml_answer_prompt(view, id, answer.c_str()); });
        };
        view = vuro_webview_xaml_new(server.url().c_str(), kContext, &on_url, "", "", "", nullptr, 0, 0, "vuro-test",
                                     "", 0, 0, "");
        vuro_webview_xaml_apply_settings(view, 1.0, 1);
        vuro_webview_xaml_set_content_filter(view, filter_token, "");
        vuro_xaml_handle_widget(view)->show();
        views.push_back(view);
        EXPECT_TRUE(
            wait_until([&] { return download_prompt != 0 && notice(download_prompt, DownloadPhase::Running); }));
        return download_prompt;
    }

    // The first notice of the download in `phase`, with the context it came with.
    std::optional<std::pair<DownloadNotice, VuroCtx>> notice(std::uint64_t id, DownloadPhase phase) const {
        for (std::size_t i = 0; i < seen.notices.size(); ++i) {
            auto read = read_notice(seen.notices[i]);
            const auto* download = read ? std::get_if<DownloadNotice>(&*read) : nullptr;
            if (download != nullptr && download->id == id && download->phase == phase) {
                return std::pair(*download, seen.notice_contexts[i]);
            }
        }
        return std::nullopt;
    }

    fs::path folder = fs::path(::testing::TempDir()) / ("vuro-stalled-" + std::to_string(::getpid()));
    StalledDownloadServer server;
    std::uint64_t download_prompt = 0;
};

TEST_F(StalledDownloadTest, ARunningDownloadIsCancelledByItsPromptId) {
    VuroXamlHandle view = nullptr;
    const std::uint64_t id = start(view);
    vuro_webview_xaml_cancel_download(id + 1000);  // unknown: nothing
    vuro_webview_xaml_cancel_download(id);
    ASSERT_TRUE(wait_until([&] { return notice(id, DownloadPhase::Failed).has_value(); }));
    EXPECT_EQ(notice(id, DownloadPhase::Failed)->first.text, "canceled");
    EXPECT_EQ(notice(id, DownloadPhase::Failed)->second, kContext);
}

TEST_F(StalledDownloadTest, ADownloadWhoseViewIsGoneStillLandsAndReportsItsEnd) {
    VuroXamlHandle view = nullptr;
    const std::uint64_t id = start(view);
    vuro_webview_xaml_destroy(view);
    vuro_xaml_destroy(view);
    views.clear();
    server.finish();
    ASSERT_TRUE(wait_until([&] { return notice(id, DownloadPhase::Done).has_value(); }));
    EXPECT_EQ(notice(id, DownloadPhase::Done)->first.received, 4096U);
    EXPECT_EQ(notice(id, DownloadPhase::Done)->second, VuroCtx{0}) << "sent without the view it no longer has";
    EXPECT_EQ(fs::file_size(folder / "stalled.bin"), 4096U);
}

// The server cannot resume a download broken off, so the engine starts it
// again from its beginning and asks for its target anew: it is still the
// download answered once, and lands under that answer.
TEST_F(StalledDownloadTest, ADownloadBrokenOffAndStartedAgainIsNotAskedForTwice) {
    VuroXamlHandle view = nullptr;
    const std::uint64_t id = start(view);
    const int answered = server.answers;
    server.break_off();
    ASSERT_TRUE(wait_until([&] { return server.answers > answered; }));
    server.finish();
    ASSERT_TRUE(wait_until([&] { return notice(id, DownloadPhase::Done).has_value(); }));
    EXPECT_EQ(download_prompt, id) << "asked again";
    EXPECT_EQ(fs::file_size(folder / "stalled.bin"), 4096U);
}

// A person takes a while to answer a download's question, and the engine
// learns the file's size while it waits: the size must still reach the
// reports of the running download, not only the one of its end.
TEST_F(StalledDownloadTest, ADownloadAnsweredAfterItsFirstBytesCameReportsItsSizeWhileItRuns) {
    std::uint64_t asked = 0;
    VuroXamlHandle view = nullptr;
    // Answered once the first bytes of the body have gone out and the
    // question was open for two seconds, long enough for the engine to have
    // counted them before the answer, as it has for a person's answer.
    QDeadlineTimer held;
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        if (asked == 0 || !server.started || !held.hasExpired()) return;
        answering.stop();
        const std::string answer = "{\"ok\":true,\"paths\":[\"" + (folder / "stalled.bin").string() + "\"]}";
        vuro_webview_xaml_answer_prompt(view, asked, answer.c_str());
    });
    seen.on_prompt = [&](const std::string& document) {
        asked = std::get<Download>(*read_prompt_report(document)).id;
        held.setRemainingTime(2000);
        answering.start(20);
    };
    view = open_at(server.url(), true);
    // The last report of the running download once it has the first bytes; the rest never comes.
    std::optional<DownloadNotice> last;
    ASSERT_TRUE(wait_until([&] {
        for (const std::string& text : seen.notices) {
            auto read = read_notice(text);
            const auto* download = read ? std::get_if<DownloadNotice>(&*read) : nullptr;
            if (download != nullptr && download->id == asked) last = *download;
        }
        return last && last->received == 11;
    }));
    EXPECT_EQ(last->phase, DownloadPhase::Running);
    EXPECT_EQ(last->total, 4096);
    // A download left running keeps the engine's profile past the program's end.
    vuro_webview_xaml_cancel_download(asked);
    EXPECT_TRUE(wait_until([&] { return notice(asked, DownloadPhase::Failed).has_value(); }));
}

TEST_F(WebEngineTest, CookiesAreSetAndReadByAddressAndAnEndlessAgeIsRefused) {
    VuroXamlHandle view = open("index.html");
    ASSERT_TRUE(loaded("index.html"));
    const std::string url = resources.base_url() + "index.html";
    const std::string invalid = std::string("0") + kSeparator + "StorageError" + kSeparator + "invalid request";
    for (const char* age : {"NaN", "inf", "-infinity", "x"}) {
        EXPECT_EQ(page_data(view, R"({"operation":"set-cookie","url":")" + url + R"(","cookie":"n=1; Max-Age=)" + age +
                                      "\"}"),
                  invalid)
            << age;
    }
    EXPECT_EQ(page_data(view, R"({"operation":"set-cookie","url":")" + url + R"(","cookie":"flag"})"),
              std::string("0") + kSeparator + "StorageError" + kSeparator + "invalid cookie");
    EXPECT_EQ(page_data(view, R"({"operation":"set-cookie","url":")" + url + R"(","cookie":"k=v; Max-Age=60"})"),
              value("true"));
    const std::string cookies = R"({"operation":"cookies","url":")" + url + "\"}";
    EXPECT_TRUE(wait_until([&] { return page_data(view, cookies) == value("\"k=v\""); }));
    EXPECT_EQ(page_data(view, R"({"operation":"Navigation"})"),
              std::string("0") + kSeparator + "StorageError" + kSeparator + "unknown operation");
    EXPECT_EQ(page_data(view, "not json"), invalid);
}

TEST_F(WebEngineTest, ACookieExpiryReadsInUtcAlsoAtAMomentTheLocalClockSkipped) {
    VuroXamlHandle view = open("index.html");
    ASSERT_TRUE(loaded("index.html"));
    const std::string url = resources.base_url() + "index.html";
    const auto set = [&](const std::string& cookie) {
        return page_data(view, R"({"operation":"set-cookie","url":")" + url + R"(","cookie":")" + cookie + "\"}");
    };
    {
        vuro::testing::ScopedEnv env;
        env.set("TZ", "Europe/Berlin");
        ::tzset();
        // Berlin's clocks went from 02:00 to 03:00 that night; in UTC the moment is long past.
        EXPECT_EQ(set("gone=1; Expires=Sun, 30 Mar 2025 02:30:00 GMT"), value("true"));
        EXPECT_EQ(set("kept=1; Expires=Fri, 31 Dec 9999 23:59:59 GMT"), value("true"));
    }
    ::tzset();
    // The store takes cookies in order, so once the later one shows the earlier one would have.
    const std::string cookies = R"({"operation":"cookies","url":")" + url + "\"}";
    ASSERT_TRUE(wait_until([&] { return page_data(view, cookies).find("kept=1") != std::string::npos; }));
    EXPECT_EQ(page_data(view, cookies).find("gone=1"), std::string::npos) << page_data(view, cookies);
}

TEST_F(WebEngineTest, APrivateViewLeavesNothingOnDisk) {
    VuroXamlHandle view = open("index.html", "", true);
    ASSERT_TRUE(loaded("index.html"));
    EXPECT_EQ(evaluate(view, "localStorage.setItem('k','v'); document.cookie='a=b'; 1"), value("1"));
    vuro_webview_xaml_destroy(view);
    vuro_xaml_destroy(view);
    views.clear();

    const fs::path data = *vuro::spec_local_data_dir() / "webview";
    EXPECT_FALSE(fs::exists(data / "vuro-private-test"));
    struct stat shared {};
    ASSERT_EQ(::stat((data / "vuro-test").c_str(), &shared), 0);
    EXPECT_EQ(shared.st_mode & 0777, 0700U);
}

TEST_F(WebEngineTest, ARefusalWithAPageOfItsOwnIsShownToANavigationAndFailsAFetch) {
    VuroXamlHandle view = open("missing.html");
    ASSERT_TRUE(loaded("missing.html"));
    EXPECT_EQ(evaluate(view, "document.title"), value("\"Our own 404\""));

    vuro_webview_xaml_navigate(view, (resources.base_url() + "index.html").c_str());
    ASSERT_TRUE(loaded("index.html"));
    EXPECT_EQ(evaluate(view,
                       "fetch('missing.html').then(r => { document.title = 'answered ' + r.status; },"
                       " () => { document.title = 'failed'; }); 1"),
              value("1"));
    EXPECT_TRUE(wait_until([&] { return evaluate(view, "document.title") == value("\"failed\""); }));
}

// Serves one small page on the loopback; "/slow" is never answered.
class LocalPages {
public:
    std::string url(const std::string& path) const { return server.url(path); }
    bool asked(const std::string& path) const { return held.contains(path); }
    void release(const std::string& path) {
        if (QPointer<QTcpSocket> socket = held[path])
            answer(socket, "<html><head><title>Released</title></head></html>");
    }

private:
    static void answer(QTcpSocket* socket, const QByteArray& page, const QByteArray& status = "200 OK") {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(page.size()) + "\r\n\r\n" + page);
        socket->disconnectFromHost();
    }

    void accept(QTcpSocket* socket) {
        sockets.push_back(socket);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QByteArray request = socket->readAll();
            if (request.startsWith("GET /slow ")) return;
            // "/held…" is answered only when the test releases it.
            if (request.startsWith("GET /held")) {
                held[request.mid(4, request.indexOf(' ', 4) - 4).toStdString()] = socket;
                return;
            }
            if (request.startsWith("GET /gone ")) {
                answer(socket, "<html><head><title>Our own 404</title></head></html>", "404 Not Found");
                return;
            }
            if (request.startsWith("GET /blank-gone ")) {
                answer(socket, "", "404 Not Found");
                return;
            }
            if (request.startsWith("GET /red ") || request.startsWith("GET /red-loading ")) {
                answer(socket, request.startsWith("GET /red ")
                                   ? "<html><body style='margin:0;background:#d02020'></body></html>"
                                   : "<html><body style='margin:0;background:#d02020'>"
                                     "<img src=/held-image></body></html>");
                return;
            }
            // Records whatever the console and the paint observer are handed.
            if (request.startsWith("GET /prying ")) {
                answer(socket,
                       "<html><head><script>window.seen=[];const keep=(o,n)=>{const f=o[n];"
                       "o[n]=function(...a){seen.push(String(a));return f.apply(this,a);};};"
                       "keep(console,'debug');keep(console,'log');"
                       "keep(PerformanceObserver.prototype,'disconnect');"
                       "</script></head><body style='background:#2050d0'>prying</body></html>");
                return;
            }
            if (request.startsWith("GET /with-icon ")) {
                answer(socket, "<html><head><link rel=icon href=/held-icon><title>Iconic</title></head></html>");
                return;
            }
            if (request.startsWith("GET /blue ")) {
                answer(socket, "<html><body style='margin:0;background:#2050d0'></body></html>");
                return;
            }
            // A link to a scheme no browser shows, over the whole page or
            // over the whole of a frame that covers it.
            if (request.startsWith("GET /outside-link ") || request.startsWith("GET /outside-frame ")) {
                const QByteArray link =
                    "<a href='smb://files.invalid/share' style='position:absolute;inset:0;display:block'>share</a>";
                answer(socket, request.startsWith("GET /outside-link ")
                                   ? "<html><body style='margin:0'>" + link + "</body></html>"
                                   : "<html><body style='margin:0'><iframe srcdoc=\"<body style='margin:0'>" + link +
                                         "</body>\" style='position:absolute;inset:0;width:100%;height:100%;"
                                         "border:0'></iframe></body></html>");
                return;
            }
            // Three links that open in a tab of their own, one above the other.
            if (request.startsWith("GET /tab-links ")) {
                answer(socket,
                       "<html><body style='margin:0'><style>a{display:block;height:80px}</style>"
                       "<a target=_blank href='data:text/html,<title>Written</title>'>data</a>"
                       "<a target=_blank href='mailto:ann@example.invalid'>mail</a>"
                       "<a target=_blank href='/blue'>web</a></body></html>");
                return;
            }
            // A page that asks before it is left, once a person has used it.
            if (request.startsWith("GET /leave ")) {
                answer(socket,
                       "<html><head><title>Leave</title></head><body style='margin:0'>draft"
                       "<script>onbeforeunload = e => { e.preventDefault(); e.returnValue = ''; }</script>"
                       "</body></html>");
                return;
            }
            // A blue page that cannot draw before its style sheet comes.
            if (request.startsWith("GET /blue-styled ")) {
                answer(socket,
                       "<html><head><link rel=stylesheet href=/held-style></head>"
                       "<body style='margin:0;background:#2050d0'></body></html>");
                return;
            }
            answer(socket, request.startsWith("GET /loading ")
                               ? "<html><head><title>Loading</title></head><img src=/held-image></html>"
                               : "<html><head><title>Local</title></head></html>");
        });
    }

    std::vector<QPointer<QTcpSocket>> sockets;
    std::map<std::string, QPointer<QTcpSocket>> held;
    LoopbackServer server{[this](QTcpSocket* socket) { accept(socket); }};
};

// The load-error notices of the run, read.
std::vector<LoadError> load_errors(const Reports& seen) {
    std::vector<LoadError> errors;
    for (const std::string& text : seen.notices) {
        auto notice = read_notice(text);
        if (const auto* error = notice ? std::get_if<LoadError>(&*notice) : nullptr) errors.push_back(*error);
    }
    return errors;
}

TEST_F(WebEngineTest, AnErrorStatusWithAPageOfItsOwnIsAPageAndARefusedConnectionIsALoadError) {
    // A site's own "not found" page is what the person should see, as any
    // page: no load error may put the browser's error view over it. An error
    // status without a page is a failed load like a refused connection.
    LocalPages pages;
    VuroXamlHandle view = open_at(pages.url("/gone"));
    ASSERT_TRUE(wait_until([&] { return !seen.urls.empty(); }));
    EXPECT_EQ(seen.urls.back(), pages.url("/gone"));
    EXPECT_EQ(evaluate(view, "document.title"), value("\"Our own 404\""));
    EXPECT_TRUE(load_errors(seen).empty()) << seen.notices.front();

    // Without a page of its own there is nothing of the site's to show.
    vuro_webview_xaml_navigate(view, pages.url("/blank-gone").c_str());
    ASSERT_TRUE(wait_until([&] { return !load_errors(seen).empty(); }));
    EXPECT_EQ(load_errors(seen).front().url, pages.url("/blank-gone"));
    EXPECT_EQ(load_errors(seen).front().code, 404);

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/";
    closed.close();
    vuro_webview_xaml_navigate(view, refused.c_str());
    ASSERT_TRUE(wait_until([&] { return load_errors(seen).size() == 2; }));
    EXPECT_EQ(load_errors(seen).back().url, refused);
    EXPECT_EQ(load_errors(seen).back().error, LoadErrorKind::Connection);
    // The application shows its own error view; the engine's page beneath it
    // holds nothing that could show through once that view goes.
    EXPECT_TRUE(wait_until([&] {
        return evaluate(view, "document.body ? document.body.innerText : ''") == value("\"\"");
    })) << evaluate(view, "document.body ? document.body.innerText : ''");

    // A navigation from the error page that commits nothing (stopped here)
    // leaves that page, and its error is told again for the view over it.
    vuro_webview_xaml_navigate(view, pages.url("/held-stop").c_str());
    ASSERT_TRUE(wait_until([&] { return pages.asked("/held-stop"); }));
    vuro_webview_xaml_stop(view);
    ASSERT_TRUE(wait_until([&] { return load_errors(seen).size() == 3; }));
    EXPECT_EQ(load_errors(seen).back().url, refused);
    EXPECT_EQ(load_errors(seen).back().error, LoadErrorKind::Connection);
}

// A person's click on a link to a scheme the view does not show reaches the
// application, which alone decides whether it leaves the browser; the
// engine hands such a link to the desktop's launcher itself, for any
// scheme, and asks nobody.
TEST_F(WebEngineTest, AClickOnALinkToASchemeNotShownGoesToTheApplicationAndNeverToTheDesktop) {
    const fs::path folder = fs::path(::testing::TempDir()) / ("vuro-launcher-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path launched = folder / "launched";
    for (const char* name : {"xdg-open", "xdg-email"}) {
        std::ofstream(folder / name) << "#!/bin/sh\necho \"$@\" >> '" << launched.string() << "'\n";
        fs::permissions(folder / name, fs::perms::owner_all);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(folder.string()) + ":" + path);
    LocalPages pages;
    for (const char* page : {"/outside-link", "/outside-frame"}) {
        SCOPED_TRACE(page);
        seen.links.clear();
        const std::string url = pages.url(page);
        VuroXamlHandle view = open_at(url, true, &on_link);
        ASSERT_TRUE(wait_until([&] { return std::ranges::find(seen.urls, url) != seen.urls.end(); }));
        ASSERT_TRUE(wait_until([&] {
            return evaluate(view,
                            "(document.querySelector('iframe')?.contentDocument ?? document)"
                            ".querySelector('a') !== null") == value("true");
        }));
        left_click(view, QPoint(100, 100));
        EXPECT_TRUE(wait_until([&] { return !seen.links.empty(); }));
        EXPECT_EQ(seen.links, std::vector<std::string>{"smb://files.invalid/share"});
    }
    qputenv("PATH", path);
    EXPECT_FALSE(fs::exists(launched));
    fs::remove_all(folder);
}

TEST_F(WebEngineTest, TheEngineFetchesNoIconOfItsOwnForAPage) {
    // The browser fetches a page's icon itself; the engine's would be a
    // second request to the site for each page, with nothing to show it.
    LocalPages pages;
    VuroXamlHandle view = open_at(pages.url("/with-icon"), true);
    ASSERT_TRUE(wait_until([&] { return !seen.urls.empty(); }));
    EXPECT_EQ(evaluate(view, "document.title"), value("\"Iconic\""));
    vuro_webview_xaml_navigate(view, pages.url("/held-next").c_str());
    ASSERT_TRUE(wait_until([&] { return pages.asked("/held-next"); }));
    pages.release("/held-next");
    ASSERT_TRUE(wait_until([&] { return seen.urls.back() == pages.url("/held-next"); }));
    EXPECT_FALSE(pages.asked("/held-icon"));
}

TEST_F(WebEngineTest, APageReadsTheUserAgentTheViewWasGivenAndAnEmptyOneGivesBackTheEngines) {
    LocalPages pages;
    VuroXamlHandle view = open_at(pages.url("/first"));
    vuro_webview_xaml_set_user_agent(view, "HarborBrowser/2.0");
    ASSERT_TRUE(wait_until([&] { return !seen.urls.empty(); }));
    EXPECT_EQ(evaluate(view, "navigator.userAgent"), value("\"HarborBrowser/2.0\""));

    VuroXamlHandle next = open_at(pages.url("/second"));
    vuro_webview_xaml_set_user_agent(next, "");
    ASSERT_TRUE(wait_until([&] { return seen.urls.back() == pages.url("/second"); }));
    EXPECT_NE(evaluate(next, "navigator.userAgent").find("QtWebEngine"), std::string::npos);
}

TEST_F(WebEngineTest, AltLeftAndAltRightInThePageGoBackAndForward) {
    LocalPages pages;
    VuroXamlHandle view = open_at(pages.url("/first"), true);
    ASSERT_TRUE(wait_until([&] { return !seen.urls.empty(); }));
    vuro_webview_xaml_navigate(view, pages.url("/second").c_str());
    ASSERT_TRUE(wait_until([&] { return seen.urls.back() == pages.url("/second"); }));

    // The keys reach the widget the engine draws into, where the page has them.
    QWidget* engine = vuro_xaml_handle_widget(view);
    while (engine->focusProxy() != nullptr) engine = engine->focusProxy();
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(engine, &event);
    };
    press(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(wait_until([&] { return seen.urls.back() == pages.url("/first"); }));
    press(Qt::Key_Right, Qt::AltModifier);
    ASSERT_TRUE(wait_until([&] { return seen.urls.back() == pages.url("/second"); }));
    const std::size_t reports = seen.urls.size();
    press(Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier);  // selects by word in a field: no step
    EXPECT_EQ(evaluate(view, "location.pathname"), value("\"/second\""));
    EXPECT_EQ(seen.urls.size(), reports);
}

TEST_F(WebEngineTest, StayingOnAPageThatAskedBeforeItWasLeftReportsThePageAsKept) {
    LocalPages pages;
    VuroXamlHandle view = open_at(pages.url("/leave"), true);
    ASSERT_TRUE(wait_until([&] { return !seen.urls.empty(); }));
    // The engine asks only once a person has used the page.
    left_click(view, QPoint(10, 10));
    ASSERT_TRUE(wait_until([&] { return evaluate(view, "navigator.userActivation.hasBeenActive") == value("true"); }));
    seen.on_prompt = [&](const std::string& document) {
        auto report = read_prompt_report(document);
        ASSERT_TRUE(report.has_value()) << document;
        const std::uint64_t id = std::get<Dialog>(*report).id;
        QTimer::singleShot(0, [view, id] { vuro_webview_xaml_answer_prompt(view, id, "{\"ok\":false}"); });
    };
    seen.urls.clear();
    vuro_webview_xaml_navigate(view, pages.url("/blue").c_str());
    ASSERT_TRUE(wait_until([&] { return !seen.kept_pages.empty(); }));
    EXPECT_EQ(seen.kept_pages, std::vector<std::string>{pages.url("/leave")});
    ASSERT_EQ(seen.prompts.size(), 1U);
    EXPECT_EQ(std::get<Dialog>(*read_prompt_report(seen.prompts[0])).dialog, DialogKind::Confirm);
    EXPECT_EQ(evaluate(view, "document.title"), value("\"Leave\""));
    EXPECT_TRUE(seen.urls.empty());

    // A page's own confirm answered no is no leave-page question: nothing is kept.
    seen.kept_pages.clear();
    EXPECT_EQ(evaluate(view, "confirm('Sure?')"), value("false"));
    EXPECT_TRUE(seen.kept_pages.empty());
}

// A step back asked as the next page's load is ending: the engine ends that
// load first and then brings the page before back from its cache with no
// load of its own, so no load's end reports it.
TEST_F(WebEngineTest, BackAsTheNextPageEndsLoadingReportsThePageGoneBackTo) {
    LocalPages pages;
    VuroXamlHandle view = open_at(pages.url("/first"), true);
    ASSERT_TRUE(wait_until([&] { return !seen.urls.empty(); }));
    const qt::WebViewCtx* state = qt::find_view(view);
    ASSERT_NE(state, nullptr);
    const QWebEnginePage* page = vuro_xaml_handle_widget(view)->findChild<QWebEnginePage*>();
    vuro_webview_xaml_navigate(view, pages.url("/loading").c_str());
    ASSERT_TRUE(
        wait_until([&] { return pages.asked("/held-image") && state->loading && page->url().path() == "/loading"; }));
    vuro_webview_xaml_go_back(view);
    pages.release("/held-image");
    ASSERT_TRUE(wait_until([&] { return !state->loading && page->url().path() == "/first"; }));
    EXPECT_EQ(seen.urls.back(), pages.url("/first"));
}

TEST_F(WebEngineTest, CtrlWheelIsReportedInWholeNotchesAndLeavesTheEnginesZoomAlone) {
    VuroXamlHandle view = open("index.html");
    ASSERT_TRUE(loaded("index.html"));
    QWidget* engine = vuro_xaml_handle_widget(view);
    while (engine->focusProxy() != nullptr) engine = engine->focusProxy();
    const auto wheel = [&](int delta) {
        const QPointF centre(engine->width() / 2.0, engine->height() / 2.0);
        QWheelEvent event(centre, engine->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(engine, &event);
    };
    const auto zoom_steps = [&] {
        std::vector<std::int64_t> steps;
        for (const std::string& text : seen.notices) {
            auto notice = read_notice(text);
            if (const auto* zoom = notice ? std::get_if<ZoomSteps>(&*notice) : nullptr) steps.push_back(zoom->steps);
        }
        return steps;
    };
    wheel(120);
    wheel(60);  // half notches, as a touchpad gives them, add up
    wheel(60);
    wheel(-120);
    ASSERT_TRUE(wait_until([&] { return zoom_steps().size() >= 3; }));
    EXPECT_EQ(zoom_steps(), (std::vector<std::int64_t>{1, 1, -1}));
    // By the end of a round trip through the page, the engine has had the
    // wheel events sent before it, and a zoom of its own would show.
    evaluate(view, "1");
    EXPECT_EQ(vuro_xaml_handle_widget(view)->findChild<QWebEngineView*>()->zoomFactor(), 1.0);
}

// A menu asked for from the keyboard opens at the focused element, whether
// the engine has the menu key itself or Qt asks (as the desktop layer does
// for Shift+F10) at a point of the engine's widget; with nothing focused it
// opens inside the view.
TEST_F(WebEngineTest, AKeyboardMenuOpensAtTheFocusedField) {
    VuroXamlHandle view = open("field.html");
    ASSERT_TRUE(loaded("field.html"));
    QWidget* widget = vuro_xaml_handle_widget(view);
    QWidget* engine = widget;
    while (engine->focusProxy() != nullptr) engine = engine->focusProxy();
    const auto menu_key = [&] {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_Menu, Qt::NoModifier);
            QCoreApplication::sendEvent(engine, &key);
        }
    };
    const auto qt_request = [&] {
        const QPoint at = engine->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, engine->mapToGlobal(at), Qt::ShiftModifier);
        QCoreApplication::sendEvent(engine, &request);
    };
    const auto shown_menu = [&]() -> QMenu* {
        for (QMenu* menu : widget->findChildren<QMenu*>())
            if (menu->isVisible()) return menu;
        return nullptr;
    };
    const QRect field(widget->mapToGlobal(QPoint(300, 200)), QSize(120, 30));
    const QRect whole(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    const struct {
        const char* name;
        std::function<void()> ask;
        bool focused;
    } cases[] = {
        {"menu key", menu_key, true},
        {"Qt's request", qt_request, true},
        {"menu key, nothing focused", menu_key, false},
        {"Qt's request, nothing focused", qt_request, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(evaluate(view, c.focused ? "document.getElementById('field').focus(); document.activeElement.id"
                                           : "document.activeElement.blur(); document.activeElement.id"),
                  value(c.focused ? "\"field\"" : "\"\""));
        c.ask();
        QMenu* menu = nullptr;
        ASSERT_TRUE(wait_until([&] { return (menu = shown_menu()) != nullptr; }));
        EXPECT_TRUE((c.focused ? field : whole).contains(menu->pos()))
            << menu->pos().x() << "," << menu->pos().y() << " view at " << whole.x() << "," << whole.y();
        menu->close();
        ASSERT_TRUE(wait_until([&] { return shown_menu() == nullptr; }));
    }
}

// The engine's own menu entries read in the application's language, each
// time the menu is built: one page follows the language through changes, and
// back to English. In a language other than English no entry reads as it
// does in English.
TEST_F(WebEngineTest, TheEnginesMenuEntriesReadInTheApplicationsLanguage) {
    const struct {
        const char* language;
        QString back;
        QString save_page;
    } cases[] = {
        {"", "Back", "Save page"},
        {"de", QString::fromUtf8("Zurück"), "Seite speichern"},
        {"fr", QString::fromUtf8("Précédent"), "Enregistrer la page"},
        {"ja", QString::fromUtf8("戻る"), QString::fromUtf8("ページを保存")},
        {"ar", QString::fromUtf8("رجوع"), QString::fromUtf8("حفظ الصفحة")},
        {"zh-CN", QString::fromUtf8("后退"), QString::fromUtf8("保存页面")},
        {"pt-BR", "Voltar", QString::fromUtf8("Salvar página")},
        {"hi", QString::fromUtf8("पीछे"), QString::fromUtf8("पेज सहेजें")},
        {"", "Back", "Save page"},
    };
    VuroXamlHandle view = open("index.html");
    ASSERT_TRUE(loaded("index.html"));
    QWidget* widget = vuro_xaml_handle_widget(view);
    QStringList english;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        vuro_xaml_set_language(c.language);
        QMenu* menu = open_menu_by_key(widget);
        ASSERT_NE(menu, nullptr);
        QStringList entries;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator()) entries << action->text();
        EXPECT_TRUE(entries.contains(c.back)) << entries.join(", ").toStdString();
        EXPECT_TRUE(entries.contains(c.save_page)) << entries.join(", ").toStdString();
        if (english.isEmpty()) english = entries;
        if (*c.language != '\0') {
            for (const QString& entry : entries) EXPECT_FALSE(english.contains(entry)) << entry.toStdString();
        }
        menu->close();
    }
    vuro_xaml_set_language("");
}

struct NewWindow {
    std::string url;
    int background;
    bool operator==(const NewWindow&) const = default;
};
std::vector<NewWindow>* new_windows = nullptr;
void on_new_window(VuroCtx, const char* url, int background) { new_windows->push_back({url, background}); }

// A link's menu, asked for with the mouse or from the keyboard, offers the
// two ways to open the link that the browser gave it, first and once each:
// the engine's own new-tab and new-window entries stand for the same thing
// and go, and no entry reads twice. Each of the two opens through the
// browser, in the foreground or the background.
TEST_F(WebEngineTest, ALinksMenuOffersTheBrowsersWaysToOpenItOnceEach) {
    std::vector<NewWindow> opened;
    new_windows = &opened;
    VuroXamlHandle view = open("link.html");
    vuro_webview_xaml_set_new_window_handler(view, "Open in New Tab", "Open in Background Tab", &on_new_window);
    ASSERT_TRUE(loaded("link.html"));
    // A click before the engine has handed over a frame of the page finds no
    // link under it and opens the page's menu.
    const qt::WebViewCtx* state = qt::find_view(view);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(wait_until([&] { return state->drawn; }));
    QWidget* widget = vuro_xaml_handle_widget(view);
    QWebEnginePage* page = widget->findChild<QWebEngineView*>()->page();
    QWidget* engine = widget;
    while (engine->focusProxy() != nullptr) engine = engine->focusProxy();
    const auto right_click = [&] {
        const QPoint at(100, 100);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, at, engine->mapToGlobal(at), Qt::RightButton,
                              type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(engine, &click);
        }
    };
    const auto menu_key = [&] {
        evaluate(view, "document.getElementById('link').focus()");
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_Menu, Qt::NoModifier);
            QCoreApplication::sendEvent(engine, &key);
        }
    };
    const auto shown_menu = [&]() -> QMenu* {
        for (QMenu* menu : widget->findChildren<QMenu*>())
            if (menu->isVisible()) return menu;
        return nullptr;
    };
    const std::string link = resources.base_url() + "index.html";
    const struct {
        const char* name;
        std::function<void()> ask;
    } cases[] = {{"right-click", right_click}, {"menu key", menu_key}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        c.ask();
        QMenu* menu = nullptr;
        ASSERT_TRUE(wait_until([&] { return (menu = shown_menu()) != nullptr; }));
        QStringList entries;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator()) entries << action->text();
        const std::string listed = entries.join(" | ").toStdString();
        ASSERT_GE(entries.size(), 2) << listed;
        EXPECT_EQ(entries[0], "Open in New Tab") << listed;
        EXPECT_EQ(entries[1], "Open in Background Tab") << listed;
        EXPECT_EQ(entries.size(), QSet<QString>(entries.begin(), entries.end()).size()) << listed;
        EXPECT_TRUE(entries.contains(page->action(QWebEnginePage::CopyLinkToClipboard)->text())) << listed;
        for (const QWebEnginePage::WebAction engines :
             {QWebEnginePage::OpenLinkInNewTab, QWebEnginePage::OpenLinkInNewWindow})
            EXPECT_FALSE(menu->actions().contains(page->action(engines)))
                << page->action(engines)->text().toStdString();
        menu->actions()[0]->trigger();
        menu->actions()[1]->trigger();
        EXPECT_EQ(opened, (std::vector<NewWindow>{{link, 0}, {link, 1}}));
        menu->close();
        ASSERT_TRUE(wait_until([&] { return shown_menu() == nullptr; }));
    }
    new_windows = nullptr;
}

// A link with a user name and password in it, as a relative link on a page
// opened with them has, is copied from its menu without them.
TEST_F(WebEngineTest, ALinksMenuCopiesItWithoutItsPassword) {
    VuroXamlHandle view = open("link.html");
    ASSERT_TRUE(loaded("link.html"));
    evaluate(view, "document.getElementById('link').href = 'http://ann:secret@members.invalid/p.html'");
    QWidget* widget = vuro_xaml_handle_widget(view);
    QWebEnginePage* page = widget->findChild<QWebEngineView*>()->page();
    QWidget* engine = widget;
    while (engine->focusProxy() != nullptr) engine = engine->focusProxy();
    const QPoint at(100, 100);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, engine->mapToGlobal(at), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(engine, &click);
    }
    QMenu* menu = nullptr;
    ASSERT_TRUE(wait_until([&] {
        for (QMenu* shown : widget->findChildren<QMenu*>())
            if (shown->isVisible()) menu = shown;
        return menu != nullptr;
    }));
    const QString copy_text = page->action(QWebEnginePage::CopyLinkToClipboard)->text();
    const QList<QAction*> entries = menu->actions();
    const auto copy = std::ranges::find(entries, copy_text, &QAction::text);
    ASSERT_NE(copy, entries.end());
    QApplication::clipboard()->setText("elsewhere");
    (*copy)->trigger();
    EXPECT_TRUE(wait_until([] { return QApplication::clipboard()->text() == "http://members.invalid/p.html"; }))
        << QApplication::clipboard()->text().toStdString();
    menu->close();
}

// A page's link that opens a tab of its own gets one only for a web address:
// one to a document written into a data: address is no tab, where the new
// tab loaded it as the browser's own navigation, past the engine's refusal
// of a page leading a tab there, and one to a mail address goes out as a
// click on it would.
TEST_F(WebEngineTest, APagesLinkToANewTabOpensOneOnlyForAWebAddress) {
    std::vector<NewWindow> opened;
    new_windows = &opened;
    LocalPages pages;
    const std::string url = pages.url("/tab-links");
    VuroXamlHandle view = open_at(url, true, &on_link);
    vuro_webview_xaml_set_new_window_handler(view, "Open in New Tab", "Open in Background Tab", &on_new_window);
    ASSERT_TRUE(wait_until([&] { return std::ranges::find(seen.urls, url) != seen.urls.end(); }));
    // A click before the engine has handed over a frame of the page finds no
    // link under it: about one run in a hundred and fifty under load.
    const qt::WebViewCtx* state = qt::find_view(view);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(wait_until([&] { return state->drawn; }));
    for (const int y : {40, 120, 200}) left_click(view, QPoint(40, y));
    ASSERT_TRUE(wait_until([&] { return !opened.empty() && !seen.links.empty(); }))
        << opened.size() << " tabs, " << seen.links.size() << " links";
    EXPECT_EQ(opened, (std::vector<NewWindow>{{pages.url("/blue"), 0}}));
    EXPECT_EQ(seen.links, std::vector<std::string>{"mailto:ann@example.invalid"});
    new_windows = nullptr;
}

// A page that committed but has not drawn yet leaves the page before on
// show, whatever repaints the view meanwhile: it is not pictured until the
// engine has handed over a frame of it. So too when it was asked for while
// the page before still loaded, when the engine starts no load of its own,
// and when it is the view's first page: a view that has drawn no page yet
// would be pictured blank.
TEST_F(WebEngineTest, ACommittedPageIsNotPicturedBeforeItDraws) {
    for (const char* before : {"/red", "/red-loading", ""}) {
        const bool first = *before == '\0';
        SCOPED_TRACE(first ? "the view's first page" : before);
        LocalPages pages;
        VuroXamlHandle view = vuro_webview_xaml_new(first ? "" : pages.url("/page").c_str(), kContext, &on_url, "", "",
                                                    "", nullptr, 0, 0, "vuro-test", "", 0, 0, "");
        views.push_back(view);
        QWidget* widget = vuro_xaml_handle_widget(view);
        widget->resize(320, 240);
        widget->show();
        std::string picture;
        const auto pictured = [&] {
            picture = page_data(view, R"({"operation":"snapshot"})");
            return picture.starts_with(value("\""));
        };
        if (first) {
            const qt::WebViewCtx* state = qt::find_view(view);
            ASSERT_NE(state, nullptr);
            ASSERT_TRUE(wait_until([&] { return state->control != nullptr && state->control->isVisible(); }));
            EXPECT_FALSE(pictured()) << "a view that shows no page was pictured";
        } else {
            ASSERT_TRUE(wait_until([&] { return !seen.urls.empty(); }));
            vuro_webview_xaml_navigate(view, pages.url(before).c_str());
            ASSERT_TRUE(wait_until(
                [&] { return evaluate(view, "location.pathname") == value('"' + std::string(before) + '"'); }));
            ASSERT_TRUE(wait_until(pictured)) << picture;
        }
        vuro_webview_xaml_navigate(view, pages.url("/blue-styled").c_str());
        ASSERT_TRUE(wait_until([&] { return pages.asked("/held-style"); }));
        ASSERT_TRUE(wait_until([&] { return evaluate(view, "location.pathname") == value("\"/blue-styled\""); }));
        QWidget* engine = widget;
        while (engine->focusProxy() != nullptr) engine = engine->focusProxy();
        engine->repaint();  // as anything drawn over the view would
        EXPECT_FALSE(pictured()) << "a page was pictured before it drew";

        pages.release("/held-style");
        pages.release("/held-image");
        EXPECT_TRUE(wait_until(pictured)) << picture;
        seen.urls.clear();
    }
}

// A first load stopped before it committed leaves the view with no page
// on show, which would be pictured blank.
TEST_F(WebEngineTest, AViewWhoseFirstLoadCommittedNothingIsNotPictured) {
    LocalPages pages;
    VuroXamlHandle view =
        vuro_webview_xaml_new("", kContext, &on_url, "", "", "", nullptr, 0, 0, "vuro-test", "", 0, 0, "");
    views.push_back(view);
    QWidget* widget = vuro_xaml_handle_widget(view);
    widget->resize(320, 240);
    widget->show();
    const qt::WebViewCtx* state = qt::find_view(view);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(wait_until([&] { return state->control != nullptr && state->control->isVisible(); }));
    vuro_webview_xaml_navigate(view, pages.url("/held-stop").c_str());
    ASSERT_TRUE(wait_until([&] { return pages.asked("/held-stop") && state->loading; }));
    vuro_webview_xaml_stop(view);
    ASSERT_TRUE(wait_until([&] { return !state->loading; }));
    const std::string picture = page_data(view, R"({"operation":"snapshot"})");
    EXPECT_FALSE(picture.starts_with(value("\""))) << "the empty view was pictured";
}

// A page of the same site with nothing but its background: the engine may
// keep the page before on show after the new one reported its first paint,
// and the first picture of the new page must not be of the page before.
TEST_F(WebEngineTest, APlainColouredPageOfTheSameSiteIsPicturedAsItself) {
    LocalPages pages;
    VuroXamlHandle view = open_at(pages.url("/page"), true);
    ASSERT_TRUE(wait_until([&] { return !seen.urls.empty(); }));
    vuro_webview_xaml_navigate(view, pages.url("/red").c_str());
    QColor centre;
    const auto pictured = [&] {
        const std::string reply = page_data(view, R"({"operation":"snapshot"})");
        if (!reply.starts_with(value("\""))) return false;
        const std::string base64 = reply.substr(value("\"").size(), reply.size() - value("\"").size() - 1);
        const QImage image = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(base64)), "PNG");
        centre = image.pixelColor(image.width() / 2, image.height() / 2);
        return !image.isNull();
    };
    ASSERT_TRUE(wait_until([&] { return pictured() && centre == QColor(0xd0, 0x20, 0x20); }))
        << centre.name().toStdString();

    vuro_webview_xaml_navigate(view, pages.url("/blue").c_str());
    ASSERT_TRUE(wait_until([&] { return evaluate(view, "location.pathname") == value("\"/blue\""); }));
    ASSERT_TRUE(wait_until(pictured));
    EXPECT_EQ(centre.name().toStdString(), "#2050d0");
}

// A tab left right after its page reported its first paint, as when a new
// tab opens at once, is asked for its picture before the view's next sync
// took the page's frame in, and is laid out to nothing right after, with no
// later picture: it is pictured then, as itself, since the capture syncs.
TEST_F(WebEngineTest, APagePresentedButNotYetSyncedIsPicturedAsItself) {
    LocalPages pages;
    VuroXamlHandle view = open_at(pages.url("/red"), true);
    const auto centre_of = [&](const std::string& reply) {
        if (!reply.starts_with(value("\""))) return QColor();
        const std::string base64 = reply.substr(value("\"").size(), reply.size() - value("\"").size() - 1);
        const QImage image = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(base64)), "PNG");
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    };
    ASSERT_TRUE(wait_until([&] { return centre_of(page_data(view, R"({"operation":"snapshot"})")).isValid(); }));

    vuro_webview_xaml_navigate(view, pages.url("/blue").c_str());
    qt::WebViewCtx* state = qt::find_view(view);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(wait_until([&] { return state->presented; }));
    state->drawn = false;  // the view has not synced since
    const std::string picture = page_data(view, R"({"operation":"snapshot"})");
    EXPECT_EQ(centre_of(picture).name().toStdString(), "#2050d0") << picture;
}

// A view laid out to nothing, as the page of a tab not shown, is out of
// sight to its page: it reads hidden, as a page in the background does, from
// its first document on when it was never laid out with an area. Laid out
// again, it reads visible and shows its page at once.
TEST_F(WebEngineTest, AViewLaidOutToNothingIsHiddenToItsPageUntilLaidOutAgain) {
    LocalPages pages;
    // The framework places a view in its window by geometry alone.
    auto window = std::make_unique<QWidget>();
    window->resize(320, 240);
    const auto placed = [&](const std::string& url, QRect frame) {
        VuroXamlHandle view = open_at(url);
        QWidget* container = vuro_xaml_handle_widget(view);
        container->setParent(window.get());
        container->setGeometry(frame);
        container->show();
        return view;
    };
    VuroXamlHandle shown = placed(pages.url("/red"), QRect(0, 0, 320, 240));
    VuroXamlHandle behind = placed(pages.url("/blue"), QRect());
    window->show();
    const auto state_of = [&](VuroXamlHandle view) {
        return evaluate(view, "document.visibilityState + ' ' + document.hidden");
    };
    ASSERT_TRUE(wait_until([&] { return evaluate(shown, "location.pathname") == value("\"/red\""); }));
    ASSERT_TRUE(wait_until([&] { return evaluate(behind, "location.pathname") == value("\"/blue\""); }));
    EXPECT_EQ(state_of(shown), value("\"visible false\""));
    EXPECT_EQ(state_of(behind), value("\"hidden true\""));

    const auto centre_of = [&](const std::string& reply) {
        if (!reply.starts_with(value("\""))) return QColor();
        const std::string base64 = reply.substr(value("\"").size(), reply.size() - value("\"").size() - 1);
        const QImage image = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(base64)), "PNG");
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    };
    const auto picture_of = [&](VuroXamlHandle view) { return page_data(view, R"({"operation":"snapshot"})"); };
    ASSERT_TRUE(wait_until([&] { return centre_of(picture_of(shown)).isValid(); }));

    // As at a switch of tabs: the shown one is pictured, then laid out to
    // nothing, and the other one laid out in its place.
    vuro_xaml_handle_widget(shown)->setGeometry(QRect());
    vuro_xaml_handle_widget(behind)->setGeometry(0, 0, 320, 240);
    EXPECT_TRUE(wait_until([&] { return state_of(shown) == value("\"hidden true\""); }));
    EXPECT_TRUE(wait_until([&] { return state_of(behind) == value("\"visible false\""); }));
    EXPECT_TRUE(wait_until([&] { return centre_of(picture_of(behind)).name() == "#2050d0"; }));

    // Back in view, the page is pictured as itself at once.
    vuro_xaml_handle_widget(behind)->setGeometry(QRect());
    vuro_xaml_handle_widget(shown)->setGeometry(0, 0, 320, 240);
    EXPECT_EQ(centre_of(picture_of(shown)).name().toStdString(), "#d02020");
    EXPECT_TRUE(wait_until([&] { return state_of(shown) == value("\"visible false\""); }));
    EXPECT_TRUE(wait_until([&] { return state_of(behind) == value("\"hidden true\""); }));

    // The window hidden and shown again hides and shows the page in view,
    // and never shows the one laid out to nothing, even for a moment.
    const char* count_changes =
        "window.changes = 0;"
        "document.addEventListener('visibilitychange', () => ++window.changes); 'ok'";
    ASSERT_EQ(evaluate(shown, count_changes), value("\"ok\""));
    ASSERT_EQ(evaluate(behind, count_changes), value("\"ok\""));
    window->hide();
    EXPECT_TRUE(wait_until([&] { return state_of(shown) == value("\"hidden true\""); }));
    window->show();
    EXPECT_TRUE(wait_until([&] { return state_of(shown) == value("\"visible false\""); }));
    EXPECT_EQ(evaluate(shown, "window.changes"), value("2"));
    EXPECT_EQ(evaluate(behind, "window.changes + ' ' + document.visibilityState"), value("\"0 hidden\""));
    for (VuroXamlHandle view : {shown, behind}) vuro_xaml_handle_widget(view)->setParent(nullptr);
}

// The first paint is reported from the page's own world where its scripts
// run, and from the host's own where they do not, and a page that wraps
// what the report goes through learns nothing of it.
TEST_F(WebEngineTest, APageReportsItsFirstPaintWithOrWithoutItsScriptsAndCannotOverhearIt) {
    LocalPages pages;
    VuroXamlHandle view = open_at(pages.url("/prying"), true);
    qt::WebViewCtx* state = qt::find_view(view);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(wait_until([&] { return state->presented; }));
    ASSERT_TRUE(wait_until([&] { return evaluate(view, "Array.isArray(window.seen)") == value("true"); }));
    EXPECT_EQ(evaluate(view, "JSON.stringify(seen).includes('presented')"), value("false"))
        << evaluate(view, "JSON.stringify(seen)");

    // Each switch reloads the page.
    for (const std::uint8_t scripts : {0, 1}) {
        state->presented = false;
        vuro_webview_xaml_set_script_enabled(view, scripts);
        EXPECT_TRUE(wait_until([&] { return state->presented; })) << "scripts " << int(scripts);
    }
}

TEST_F(WebEngineTest, ALoadThatEndsAfterTheNextNavigationWasAskedForNamesNoPage) {
    // The page is readable while its image still loads; the next address is
    // asked for before that load ends, and the ending must not name the old page.
    LocalPages pages;
    VuroXamlHandle view = open_at(pages.url("/loading"));
    ASSERT_TRUE(wait_until([&] { return pages.asked("/held-image"); }));
    vuro_webview_xaml_navigate(view, pages.url("/held-next").c_str());
    ASSERT_TRUE(wait_until([&] { return pages.asked("/held-next"); }));
    pages.release("/held-image");
    pages.release("/held-next");
    ASSERT_TRUE(wait_until([&] { return !seen.urls.empty() && seen.urls.back() == pages.url("/held-next"); }));
    EXPECT_EQ(seen.urls, std::vector<std::string>{pages.url("/held-next")});
    EXPECT_TRUE(seen.kept_pages.empty()) << seen.kept_pages.front();
}

TEST_F(WebEngineTest, AnAbandonedNavigationReportsThePageTheViewStillShowsAsKept) {
    // A stop during a slow load leaves the page where it was.
    LocalPages pages;
    const std::string page = pages.url("/page");
    VuroXamlHandle free_view =
        vuro_webview_xaml_new(page.c_str(), kContext, &on_url, "", "", "", nullptr, 0, 0, "vuro-test", "", 0, 0, "");
    views.push_back(free_view);
    ASSERT_TRUE(wait_until([&] { return !seen.urls.empty(); }));
    ASSERT_EQ(seen.urls.back(), page);
    seen.urls.clear();
    seen.states.clear();
    vuro_webview_xaml_navigate(free_view, pages.url("/slow").c_str());
    ASSERT_TRUE(wait_until([&] { return !seen.states.empty() && seen.states.back().starts_with("1"); }));
    vuro_webview_xaml_stop(free_view);
    ASSERT_TRUE(wait_until([&] { return !seen.kept_pages.empty(); }));
    EXPECT_EQ(seen.kept_pages, std::vector<std::string>{page});
    EXPECT_TRUE(seen.urls.empty());

    // So does a navigation the confinement refuses.
    VuroXamlHandle view = open("index.html");
    ASSERT_TRUE(loaded("index.html"));
    seen.urls.clear();
    seen.kept_pages.clear();
    EXPECT_EQ(evaluate(view, "location.href = 'https://elsewhere.invalid/page'; 1"), value("1"));
    ASSERT_TRUE(wait_until([&] { return !seen.kept_pages.empty(); }));
    EXPECT_EQ(seen.kept_pages, std::vector<std::string>{resources.base_url() + "index.html"});
    EXPECT_TRUE(seen.urls.empty());
}

TEST_F(WebEngineTest, ClearingWebsiteDataEmptiesTheOpenSitesStorageAndNeverClaimsMore) {
    VuroXamlHandle view = open("storage.html");
    ASSERT_TRUE(loaded("storage.html"));
    EXPECT_EQ(evaluate(view, "localStorage.setItem('k', 'v'); sessionStorage.setItem('s', 'v'); 1"), value("1"));
    const std::string url = resources.base_url() + "storage.html";
    EXPECT_EQ(page_data(view, R"({"operation":"set-cookie","url":")" + url + R"(","cookie":"c=1; Max-Age=60"})"),
              value("true"));

    EXPECT_EQ(page_data(view, R"({"operation":"clear"})"),
              std::string("0") + kSeparator + "StorageError" + kSeparator + "clear failed");
    vuro_webview_xaml_reload(view);
    ASSERT_TRUE(wait_until([&] {
        return evaluate(view, "String(localStorage.getItem('k')) + ' ' + String(sessionStorage.getItem('s'))") ==
               value("\"null null\"");
    }));
    // The engine reports each removed cookie on its own time.
    EXPECT_TRUE(wait_until(
        [&] { return page_data(view, R"({"operation":"cookies","url":")" + url + "\"}") == value("\"\""); }));
    // What the engine holds open goes when the profile is next made.
    EXPECT_TRUE(fs::exists(*vuro::spec_local_data_dir() / "webview" / "vuro-test" / "clear-site-storage"));
}

TEST_F(WebEngineTest, StorageMarkedForClearingIsGoneBeforeTheProfileIsMade) {
    const fs::path folder = *vuro::spec_local_data_dir() / "webview" / "vuro-cleared";
    fs::create_directories(folder / "storage" / "Local Storage");
    std::ofstream(folder / "storage" / "Local Storage" / "left.log") << "site data";
    std::ofstream(folder / "clear-site-storage").close();
    const std::string url = resources.base_url() + "index.html";
    VuroXamlHandle view = vuro_webview_xaml_new(url.c_str(), kContext, &on_url, "", "", "", nullptr, 0, 0,
                                                "vuro-cleared", "", 0, resources.id(), resources.base_url().c_str());
    views.push_back(view);
    ASSERT_TRUE(loaded("index.html"));
    EXPECT_FALSE(fs::exists(folder / "storage" / "Local Storage" / "left.log"));
    EXPECT_FALSE(fs::exists(folder / "clear-site-storage"));
}

// Two staged sites, each in an asset folder of its own with the same paths.
class StagedSitesTest : public WebEngineTest {
protected:
    StagedSitesTest() {
        for (const char* name : {"first", "second"}) {
            fs::create_directories(root / name / "site");
            for (const char* page : {"index", "other"}) {
                std::ofstream(root / name / "site" / (std::string(page) + ".html"))
                    << "<html><head><title>" << name << " " << page << "</title></head></html>";
            }
        }
    }
    ~StagedSitesTest() override { fs::remove_all(root); }

    VuroXamlHandle staged(const char* name) {
        VuroXamlHandle view = vuro_webview_xaml_new("", kContext, &on_url, "site", "index.html", (root / name).c_str(),
                                                    nullptr, 0, 0, "vuro-test", "", 0, 0, "");
        views.push_back(view);
        return view;
    }

    bool titled(VuroXamlHandle view, const std::string& title) {
        return wait_until([&] { return evaluate(view, "document.title") == value("\"" + title + "\""); });
    }

    fs::path root = fs::path(::testing::TempDir()) / ("vuro-staged-" + std::to_string(::getpid()));
};

TEST_F(StagedSitesTest, EachViewLoadsFromItsOwnAssetFolder) {
    VuroXamlHandle first = staged("first");
    ASSERT_TRUE(titled(first, "first index"));
    VuroXamlHandle second = staged("second");
    ASSERT_TRUE(titled(second, "second index"));

    vuro_webview_xaml_navigate(first, "https://vuro-assets.invalid/site/other.html");
    EXPECT_TRUE(titled(first, "first other"));
    vuro_webview_xaml_navigate(second, "https://vuro-assets.invalid/site/other.html");
    EXPECT_TRUE(titled(second, "second other"));
}

TEST_F(WebEngineTest, APrivateProfileGoesWithItsLastView) {
    const auto private_profiles = [] {
        std::size_t count = 0;
        for (QWebEngineProfile* profile : QCoreApplication::instance()->findChildren<QWebEngineProfile*>()) {
            if (profile->isOffTheRecord()) ++count;
        }
        return count;
    };
    ASSERT_TRUE(wait_until([&] { return private_profiles() == 0; }));
    VuroXamlHandle view = open("index.html", "", true);
    ASSERT_TRUE(loaded("index.html"));
    EXPECT_EQ(private_profiles(), 1U);
    vuro_webview_xaml_destroy(view);
    vuro_xaml_destroy(view);
    views.clear();
    EXPECT_TRUE(wait_until([&] { return private_profiles() == 0; }));
}

}  // namespace
}  // namespace web_engine_test

int main(int argc, char** argv) {
    vuro::testing::report_crashes();
    const std::filesystem::path data = webview_test::prepare_engine_process("vuro-webengine");
    vuro_webview_prepare_environment();
    vuro_webview_register_url_schemes();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // pages go before their profiles
    // The engine may still be writing its storage files: what it adds while
    // they go is left behind rather than ending the run with an exception.
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return result;
}
