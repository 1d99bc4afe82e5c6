// A script drives the toolkit's demo program on the real native layer,
// offscreen, through the real script server: a client on its own thread
// sends steps over the loopback connection while the window's loop runs the
// interpreter, and every reply is checked as the client reads it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "demo_interface.hpp"
#include "vuro/base/json_parse.hpp"
#include "vuro/core/capture_readiness.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/node_event_handler.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_host.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/script/interpreter.hpp"
#include "vuro/script/server.hpp"
#include "vuro/spec/app_description.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/toolkit_run.hpp"
#include "vuro/toolkit/window_services.hpp"
#include "vuro/xaml/xaml.h"

namespace demo_script_test {
namespace {

namespace script = vuro::script;
using vuro::NodeId;
using vuro::PieceEvent;

// One connection to the server; reads whole reply lines.
class Client {
public:
    // A failed connect is only remembered; run then returns nothing for each step, and the test
    // fails on its replies.
    explicit Client(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Client() { ::close(fd_); }

    // The reply to one step, or nothing once the connection is gone.
    std::optional<vuro::JsonValue> run(std::string_view step) {
        if (!connected_) return std::nullopt;
        // The step is pasted in as it stands, so it has to be valid JSON already. The newline ends
        // the request, so a step must not contain one.
        const std::string request = R"({"token":"demo-token","step":)" + std::string(step) + "}\n";
        // MSG_NOSIGNAL turns a write to a closed connection into an error return, where SIGPIPE
        // would end the whole test process. A partly sent request also counts as a lost
        // connection.
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
            return std::nullopt;
        }
        // Looks for a whole line before reading more, because one recv may bring part of a reply
        // or bytes beyond its newline. What follows the newline stays in pending_ for the next
        // call.
        for (;;) {
            if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
                auto reply = vuro::json_parse(pending_.substr(0, nl));
                pending_.erase(0, nl + 1);
                if (!reply) return std::nullopt;
                return *std::move(reply);
            }
            char buf[65536];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            // Zero means the server closed the connection and a negative value is an error; either
            // way no reply can follow.
            if (n <= 0) return std::nullopt;
            pending_.append(buf, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_;
    bool connected_ = false;
    std::string pending_;
};

// The reply is empty when the connection was gone or the line was not valid JSON.
struct Exchange {
    std::string step;
    std::optional<vuro::JsonValue> reply;
};

// Labels the demo's nodes and makes the field and the list report into the label.
void prepare_demo() {
    // The nodes exist only once demo_build has run, so this function must be called after it.
    const vuro::demo::DemoNodes& nodes = vuro::demo::demo_nodes();
    // Five ids are set here, and the id_mounted step later has to report exactly five.
    vuro::tree_set_element_id(nodes.banner, "demo_banner");
    vuro::tree_set_element_id(nodes.label, "demo_label");
    vuro::tree_set_element_id(nodes.button, "demo_button");
    vuro::tree_set_element_id(nodes.field, "demo_field");
    vuro::tree_set_element_id(nodes.list, "demo_list");
    vuro::Semantics named;
    // The three controls a user works with get a name each, which the a11y_audit step then checks.
    named.label = "Press counter";
    vuro::tree_set_semantics(nodes.button, named);
    named.label = "Typing field";
    vuro::tree_set_semantics(nodes.field, named);
    named.label = "Rows";
    vuro::tree_set_semantics(nodes.list, named);
    // Writes into the demo's label, which lets the script observe an event by reading the label's
    // text.
    const auto show = [](std::string text) {
        vuro::with_tree([&](vuro::TreeHost& tree) {
            tree.update_props(vuro::demo::demo_nodes().label,
                              vuro::AnyBox(vuro::LabelUpdate{vuro::LabelUpdate::Text{std::move(text)}}), true);
        });
    };
    vuro::with_owner(vuro::reactive_root_owner(), [&] {
        // The handler takes show by value because it runs long after this function and its locals
        // are gone.
        vuro::tree_attach_event_handler(nodes.field, [show](const PieceEvent& event) {
            if (const auto* changed = event.get<PieceEvent::TextChanged>()) show("Typed " + changed->text);
        });
        vuro::tree_attach_event_handler(nodes.list, [show](const PieceEvent& event) {
            if (const auto* selected = event.get<PieceEvent::ItemSelected>()) {
                // The index counts from zero, so the script's index 1 shows "Selected Second row";
                // at() throws if the index is outside the rows.
                show(std::string("Selected ") + vuro::demo::kRows.at(selected->index));
            }
        });
    });
}

// Gives null for a missing reply, a reply that is not an object and an absent key alike, so
// callers need a single check. The pointer leads into the reply, which has to outlive it.
const vuro::JsonValue* member(const std::optional<vuro::JsonValue>& reply, std::string_view key) {
    return reply && reply->is_object() ? reply->find(key) : nullptr;
}

bool ok(const Exchange& exchange) {
    const vuro::JsonValue* flag = member(exchange.reply, "ok");
    return flag != nullptr && flag->is_bool() && flag->as_bool();
}

std::string error_of(const Exchange& exchange) {
    const vuro::JsonValue* error = member(exchange.reply, "error");
    return error != nullptr && error->is_string() ? error->as_string() : "";
}

TEST(DemoScript, AScriptClicksTypesSelectsChecksSamplesAndCaptures) {
    // The process id keeps test processes that run at the same time from sharing an app id. It is
    // set before the other threads start, because changing the environment while another thread
    // reads it is a data race.
    setenv("VURO_APP_ID", ("org.pellix.test.ScriptDemo" + std::to_string(getpid())).c_str(), 1);
    vuro::AppDescription description = vuro::spec_app_default();
    description.name = "Vuro demo";
    description.window_size = {360, 420};

    // The order matters, since each step builds on the state left by earlier ones: the tap turns
    // the banner's colour, and the selection leaves the label text that the last step finds. Only
    // that last step is meant to fail.
    const std::vector<std::string> steps{
        R"({"op":"wait_for","id":"demo_button"})",
        R"({"op":"assert_text","id":"demo_label","text":"Not pressed yet"})",
        R"({"op":"sample_pixel","id":"demo_banner","x":0.5,"y":0.5,"color":"#2060C0","tolerance":8})",
        R"({"op":"tap","id":"demo_button"})",
        R"({"op":"assert_text","id":"demo_label","text":"Pressed 1 times"})",
        R"({"op":"sample_pixel","id":"demo_banner","x":0.5,"y":0.5,"color":"#20a040","tolerance":8})",
        R"({"op":"input","id":"demo_field","text":"hello"})",
        R"({"op":"assert_text","id":"demo_field","text":"hello"})",
        R"({"op":"assert_text","id":"demo_label","text":"Typed hello"})",
        R"({"op":"select","id":"demo_list","index":1})",
        R"({"op":"assert_text","id":"demo_label","text":"Selected Second row"})",
        R"({"op":"assert_visible","id":"demo_list"})",
        R"({"op":"assert_missing","id":"nowhere"})",
        R"({"op":"screenshot","name":"demo","in_process":true})",
        R"({"op":"screenshot","name":"by the client","in_process":false})",
        R"({"op":"a11y_audit"})",
        R"({"op":"id_mounted"})",
        // A wrong expectation is retried until the deadline, then reported.
        R"({"op":"assert_text","id":"demo_label","text":"Never","timeout_secs":0.3})",
    };
    // Filled by the client thread and read here only after the join, so it needs no lock.
    std::vector<Exchange> seen;
    std::unique_ptr<script::ScriptServer> server;
    std::thread client;
    bool timed_out = false;

    const vuro::TkRunEnd end = vuro::tk_run(std::move(description), [&](VuroXamlHandle root, double w, double h) {
        // The demo comes first because prepare_demo labels its nodes, and all of this precedes the
        // server, so the first step already finds a finished window.
        vuro::demo::demo_build(root, w, h);
        prepare_demo();
        // As the program's start-up does: captures wait for the window's next drawing.
        vuro::CaptureServices capture;
        capture.drawn_frames = [](bool request) { return vuro::tk_main_window_drawn_frames(request); };
        vuro::tree_set_capture_services(std::move(capture));
        vuro::reactive_install_main_poster([](vuro::OnceFn<void()> job) { vuro::tk_post(std::move(job)); });
        // Port 0 lets the system pick a free port, which is read back below. The token has to
        // equal the one the client sends.
        auto started = script::ScriptServer::start({0, "demo-token"}, [](const vuro::Step& step) {
            return script::script_run_on_main(step, script::script_main_hand_off());
        });
        if (!started) {
            // Without a server there is no client to end the loop, so it is ended here; the size
            // check after the run then fails as well.
            ADD_FAILURE() << started.error();
            vuro_xaml_quit();
            return;
        }
        server = std::move(*started);
        // The port is read on this thread and copied in, so the client never touches the server
        // pointer. The other locals are used by reference, which holds because the thread is
        // joined before they go.
        client = std::thread([&, port = server->port()] {
            Client connection(port);
            for (const std::string& step : steps) seen.push_back({step, connection.run(step)});
            // Posted to the window's loop instead of being called on the client's thread. It is
            // reached even when replies were lost, since run then returns nothing and the loop
            // goes on.
            vuro::tk_post([] { vuro_xaml_quit(); });
        });
        // A deadline, so a lost reply fails instead of hanging.
        vuro::tk_post_delayed(60000, [&] {
            timed_out = true;
            vuro_xaml_quit();
        });
    });
    server.reset();  // closes the connection, so a client still waiting ends
    // Not joinable if the server failed to start. The join has to come before the first ASSERT,
    // because returning with a thread still joinable would terminate the process.
    if (client.joinable()) client.join();
    vuro::demo::demo_take_down();

    EXPECT_EQ(end, vuro::TkRunEnd::Quit);
    ASSERT_FALSE(timed_out);
    ASSERT_EQ(seen.size(), steps.size());
    // Leaves out the last step. Writing i + 1 on the left avoids subtracting from an unsigned
    // size.
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_TRUE(ok(seen[i])) << seen[i].step << " -> " << error_of(seen[i]);
    }
    // Finds the first step whose text contains the given words, so "screenshot" means the
    // in-process one. There is no check for a miss: the words must occur in the list.
    const auto reply_to = [&](std::string_view op) -> const Exchange& {
        return *std::ranges::find_if(seen, [&](const Exchange& e) { return e.step.find(op) != std::string::npos; });
    };
    // The pixels were read, not reported unread.
    for (const Exchange& e : seen) {
        if (e.step.find("sample_pixel") != std::string::npos) {
            // A pixel that could not be read would still be ok but carry data, so ok alone does
            // not prove the comparison took place.
            EXPECT_EQ(member(e.reply, "data"), nullptr);
        }
    }
    // The declared names reached the native controls.
    EXPECT_TRUE(ok(reply_to("a11y_audit")));
    const vuro::JsonValue* mounted = member(reply_to("id_mounted").reply, "data");
    ASSERT_NE(mounted, nullptr);
    EXPECT_EQ(mounted->as_array().size(), 5u);
    // The screenshot carries the PNG and the request's number.
    const Exchange& shot = reply_to("screenshot");
    const vuro::JsonValue* png = member(shot.reply, "png_base64");
    ASSERT_NE(png, nullptr);
    EXPECT_TRUE(png->as_string().starts_with("iVBORw0KGgo"));
    EXPECT_NE(member(shot.reply, "capture_revision"), nullptr);
    // The window drew after the request, so the client may capture it as it stands.
    const Exchange& client_shot = reply_to("by the client");
    // With in_process false the reply leaves the image to the client and brings only the revision.
    EXPECT_EQ(member(client_shot.reply, "png_base64"), nullptr);
    EXPECT_NE(member(client_shot.reply, "capture_revision"), nullptr);
    // Evidence is left out for ids no module declared.
    EXPECT_EQ(member(reply_to(R"("op":"tap")").reply, "id_evidence"), nullptr);

    const Exchange& wrong = seen.back();
    EXPECT_FALSE(ok(wrong));
    // "Selected Second row" is what the select step left behind, so the message shows the text
    // found at the deadline.
    EXPECT_EQ(error_of(wrong), "demo_label: expected Never, found Selected Second row");
    // The server has given up after 0.3 s, but the reply still tells the client that asking again
    // may succeed.
    EXPECT_TRUE(member(wrong.reply, "retryable")->as_bool());
}

}  // namespace
}  // namespace demo_script_test
