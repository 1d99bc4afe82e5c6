/*
 * Checks both directions of traffic between the piece and its native host, with a fake host in
 * place of the real one. Commands go through dispatch_web_command and come out as text lines in
 * the fake's call list; reports raised by the fake pass through the installed callbacks to the
 * report sink, which stores them as plain records. The fake and the sink are shared by the whole
 * process, so the fixture resets the one and clears the other around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vuro/base/log.hpp"
#include "vuro/webview/fake_host.hpp"
#include "vuro/webview/host_callbacks.hpp"
#include "vuro/webview/web_command.hpp"

namespace web_command_test {
namespace {

using namespace vuro::webview;
using namespace vuro::webview::testing;
using Calls = std::vector<std::string>;

// An owned copy of one event, so that it can be compared after the callback has returned.
struct Report {
    VuroCtx ctx;
    std::string name;
    double number;
    std::string text;
    friend bool operator==(const Report&, const Report&) = default;
};

// A fresh fake host with one view (context 42) and the piece's callbacks,
// collecting every report the piece raises.
struct HostFixture : ::testing::Test {
    std::vector<Report> reports;
    VuroXamlHandle view = nullptr;

    HostFixture() {
        // The reset must come before the view is made: the expected calls name the view as 1.
        fake_web_reset();
        // The sink captures this fixture, which is why the destructor replaces it with an empty
        // one.
        webview_set_report_sink([this](VuroCtx ctx, vuro::PieceEvent::Named event) {
            reports.push_back({ctx, std::string(event.name), event.number, event.text});
        });
        webview_install_host_callbacks();
        view = vuro_webview_xaml_new("https://start.test/", 42, &webview_url_callback, "", "", "",
                                     &webview_link_callback, 0, 0, "", "", 0, 0, "");
        vuro_webview_xaml_set_new_window_handler(view, "Open", "Open in background", &webview_new_window_callback);
        // Creating the view and setting its handler are recorded too; clearing leaves a test with
        // just the calls of its own commands.
        fake_web_calls().clear();
    }
    ~HostFixture() override { webview_set_report_sink({}); }

    void send(WebCommand::Value command) { dispatch_web_command(view, WebCommand{std::move(command)}); }
};

TEST_F(HostFixture, CommandsReachTheHostInOrder) {
    send(WebCommand::Navigate{"https://a.test/"});
    send(WebCommand::Navigate{std::string("https://a\0b", 11)});
    send(WebCommand::Back{});
    send(WebCommand::Forward{});
    send(WebCommand::Stop{});
    send(WebCommand::Reload{});
    send(WebCommand::HardReload{});
    send(WebCommand::Evaluate{3, "1+1"});
    send(WebCommand::ReportState{});
    send(WebCommand::SetZoom{1.5});
    // This command, the content rules and the media answer add no line to the fake's list, so 17
    // commands give 14 calls.
    send(WebCommand::SetPlatformFlag{true});
    send(WebCommand::SetScriptsEnabled{false});
    send(WebCommand::SetContentRules{{ContentRule{"{}"}}});
    // A reply without a value is posted as JSON null, while the next one's text is posted as a
    // quoted JSON string.
    send(WebCommand::Reply{5, std::nullopt});
    send(WebCommand::Reply{6, "ok"});
    send(WebCommand::MediaAnswer{7, true});
    send(WebCommand::PromptAnswer{8, "{}"});
    EXPECT_EQ(fake_web_calls(), (Calls{
                                    R"(navigate(1,"https://a.test/"))",
                                    R"(navigate(1,""))",
                                    "go_back(1)",
                                    "go_forward(1)",
                                    "stop(1)",
                                    "reload(1)",
                                    "force_reload(1)",
                                    R"(eval(1,3,"1+1"))",
                                    "report_state(1)",
                                    "set_zoom(1,1.5)",
                                    "set_script_enabled(1,0)",
                                    R"(post_json(1,"{\"vuroMessageReply\":5,\"value\":null}"))",
                                    R"(post_json(1,"{\"vuroMessageReply\":6,\"value\":\"ok\"}"))",
                                    R"(answer_prompt(1,8,"{}"))",
                                }));
}

TEST_F(HostFixture, PayloadsAreNeverLogged) {
    vuro::LogCapture log;
    const std::string secret = "hunter2-secret";
    send(WebCommand::PromptAnswer{9, R"({"user":"me","password":")" + secret + R"("})"});
    send(WebCommand::Evaluate{10, "field.value='" + secret + "'"});
    send(WebCommand::Navigate{"https://me:" + secret + "@a.test/"});
    // Without a record the loop below would pass while checking nothing.
    EXPECT_FALSE(log.records().empty());
    for (const auto& record : log.records())
        EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;
    // The summary gives the request's id and the payload's size: the braces, the quoted key, the
    // colon and the quoted x make 16 bytes.
    EXPECT_EQ(web_command_summary(WebCommand{WebCommand::PromptAnswer{9, "{\"password\":\"x\"}"}}),
              "prompt answer #9 (16 bytes)");
}

TEST_F(HostFixture, ReportsBecomeNamedEvents) {
    fake_web_report_url(view, "https://b.test/");
    // A null address is dropped, so these seven reports give six events. A null evaluation result,
    // in contrast, still arrives, with empty text.
    fake_web_report_url(view, nullptr);
    fake_web_report_link(view, "mailto:a@b");
    fake_web_report_new_window(view, "https://c.test/", 1);
    // The literal is split because a hex escape takes in all hex digits that follow it, and the 1
    // of "1.00" would become part of it.
    fake_web_report_state(view,
                          "010\x1f"
                          "1.00\x1fu\x1ft");
    fake_web_report_eval(view, 1, nullptr);
    // The byte ff is not valid UTF-8, so it arrives as the three-byte replacement character. The
    // event's number is the evaluation's id.
    fake_web_report_eval(view, 2, "1\x1f\xff");
    EXPECT_EQ(reports, (std::vector<Report>{
                           {42, "webview:url", 0, "https://b.test/"},
                           {42, "webview:link", -1, "mailto:a@b"},
                           {42, "webview:new-tab", -4, R"({"url":"https://c.test/","background":true})"},
                           {42, "webview:state", -5,
                            "010\x1f"
                            "1.00\x1fu\x1ft"},
                           {42, "webview:eval", 1, ""},
                           {42, "webview:eval", 2, "1\x1f\xef\xbf\xbd"},
                       }));
}

TEST_F(HostFixture, PageMessagesNameTheViewAsSender) {
    // The sender's origin comes from the address navigated to here. Port 443 is the default for
    // https, so it is left out of the expected origin.
    vuro_webview_xaml_navigate(view, "https://page.test:443/a");
    // The origin claimed inside the message must not reach the event.
    fake_web_post_message(view, R"({"vuroMessage":"fav","id":7,"payload":"on","origin":"https://evil.test"})", false);
    // Without the "vuroMessage" key the text is no message for the piece and raises no report.
    fake_web_post_message(view, R"({"id":8})", true);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0],
              (Report{42, "webview:message", -8,
                      R"({"id":7,"name":"fav","payload":"on","origin":"https://page.test","main_frame":false})"}));
}

TEST_F(HostFixture, UnknownOrDestroyedViewsReportNothing) {
    vuro_webview_xaml_destroy(view);
    fake_web_report_url(view, "https://b.test/");
    // The fake made no view with this handle, so there is no context to report for.
    fake_web_report_url(reinterpret_cast<VuroXamlHandle>(99), "https://b.test/");
    EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace web_command_test
