// The engine shut down as the program ends it, in a process of its own: the
// engine cannot be started again after that.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include "../engine_wait.hpp"
#include "vuro/spec/app_dirs.hpp"
#include "vuro/testing/crash_reporter.hpp"
#include "vuro/webview/host.h"
#include "vuro/webview/resource_host.hpp"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/qt_widgets.hpp"

namespace profile_end_test {
namespace {

using namespace vuro::webview;
namespace fs = std::filesystem;

// The callbacks ignore their context argument and leave what they receive in these globals, which
// the test polls through wait_until.
std::vector<std::string> urls;
std::map<std::uint64_t, std::string> replies;

void on_url(VuroCtx, const char* url) { urls.emplace_back(url); }
void on_eval(VuroCtx, uint64_t id, const char* reply) { replies[id] = reply; }

ResourceResponse serve(ResourceRequest request) {
    if (request.path != "index.html") return ResourceResponse::not_found();
    ResourceResponse response;
    response.content_type = "text/html";
    response.body = std::make_shared<const std::string>("<html><head><title>Account</title></head></html>");
    return response;
}

using webview_test::wait_until;

// Turns the callback-based eval into a blocking call: it sends the script under a fresh id and
// waits until on_eval has stored a reply for that id. Since ids are not reused, a late answer to
// an earlier call cannot be taken for this one. A timeout gives "no reply", which matches none of
// the expected answers.
std::string reply_to(VuroXamlHandle view, const std::string& script) {
    static std::uint64_t last = 0;
    const std::uint64_t id = ++last;
    vuro_webview_xaml_eval(view, id, script.c_str());
    if (!wait_until([&] { return replies.contains(id); })) return "no reply";
    return replies[id];
}

// Linux lists each thread of the process as a folder named by its thread id, with the thread's
// name in comm. That id is what the scheduler calls below take. The kernel cuts names to 15
// characters, so a longer name would not match; NetworkService has 14.
std::optional<pid_t> thread_named(const std::string& name) {
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name) return static_cast<pid_t>(std::stoi(task.path().filename()));
    }
    return std::nullopt;
}

// A machine busy with other work: the engine's network thread runs only
// when a processor it shares with a busy thread has nothing else to do.
class NetworkThreadHeldBack {
public:
    // Pins the network thread to the processor the caller is on now and gives it the idle policy,
    // whose priority must be 0. The spinning thread is then pinned to the same processor. The
    // caller itself is not pinned, so it can move elsewhere.
    explicit NetworkThreadHeldBack(pid_t network) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        const sched_param idle{};
        EXPECT_EQ(sched_setaffinity(network, sizeof one, &one), 0);
        EXPECT_EQ(sched_setscheduler(network, SCHED_IDLE, &idle), 0);
        busy = std::thread([this] {
            while (!done) {}
        });
        EXPECT_EQ(pthread_setaffinity_np(busy.native_handle(), sizeof one, &one), 0);
    }
    // The flag has to be set before the join, or the loop would never end and the join would block
    // for good.
    ~NetworkThreadHeldBack() {
        done = true;
        busy.join();
    }

private:
    std::atomic<bool> done{false};
    std::thread busy;
};

TEST(ProfileEndTest, ALastingCookieSetJustBeforeTheEndIsOnDiskOnceProfilesEnd) {
    vuro_webview_xaml_set_eval_callback(&on_eval);
    ResourceRegistration resources = register_resource_handler(&serve);
    const std::string url = resources.base_url() + "index.html";
    VuroXamlHandle view = vuro_webview_xaml_new(url.c_str(), 7, &on_url, "", "", "", nullptr, 0, 0, "vuro-end", "", 0,
                                                resources.id(), resources.base_url().c_str());
    vuro_xaml_handle_widget(view)->show();
    ASSERT_TRUE(wait_until([&] { return std::ranges::find(urls, url) != urls.end(); }));
    // Max-Age gives the cookie an expiry one day ahead (86400 seconds). Without one it would be a
    // session cookie, which the engine has no reason to keep on disk.
    const std::string set = reply_to(view, "vuro-web-data:{\"operation\":\"set-cookie\",\"url\":\"" + url +
                                               "\",\"cookie\":\"lasting_sign_in=ann; Max-Age=86400\"}");
    ASSERT_EQ(set, std::string("1\x1f") + "true");
    const std::string read = "vuro-web-data:{\"operation\":\"cookies\",\"url\":\"" + url + "\"}";
    // The set-cookie answer comes as soon as the cookie is handed to the engine's store, while
    // reads are served from the mirror, which fills only when the store reports the cookie added.
    // The read is therefore repeated until it shows up.
    ASSERT_TRUE(wait_until([&] { return reply_to(view, read) == "1\x1f\"lasting_sign_in=ann\""; }));

    const std::optional<pid_t> network = thread_named("NetworkService");
    ASSERT_TRUE(network) << "the engine runs its network service in this process";
    {
        // Held back for all three teardown calls, so the cookie cannot reach the disk merely
        // because the network thread was quick.
        NetworkThreadHeldBack held_back(*network);
        vuro_webview_xaml_destroy(view);
        vuro_xaml_destroy(view);
        vuro_webview_end_profiles();
    }

    // The database is searched as raw bytes for the cookie's name, which needs no database library
    // and does not depend on how the value is stored.
    std::ifstream file(*vuro::spec_local_data_dir() / "webview" / "vuro-end" / "storage" / "Cookies", std::ios::binary);
    const std::string database{std::istreambuf_iterator<char>(file), {}};
    EXPECT_NE(database.find("lasting_sign_in"), std::string::npos);
}

}  // namespace
}  // namespace profile_end_test

// The environment and the URL schemes must be set up before the application object exists. The
// inner block destroys that object before the data folder is removed, and a failed removal does
// not change the test result.
int main(int argc, char** argv) {
    vuro::testing::report_crashes();
    const std::filesystem::path data = webview_test::prepare_engine_process("vuro-profile-end");
    vuro_webview_prepare_environment();
    vuro_webview_register_url_schemes();
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return result;
}
