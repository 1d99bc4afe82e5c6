/*
 * Checks how a window size is read from text, and runs one whole start-up with a mock toolkit in
 * place of the platform. The toolkit's post functions only queue their jobs, while its run
 * function hands a fake backend to the ready callback, drains the queue and sends events as a
 * platform would. Lifecycle handlers, the URL handler and the run function all append to one list,
 * so its contents give the order of the steps. What start-up leaves behind is checked after
 * app_platform_run has returned.
 */
#include "vuro/core/startup.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/base/log.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/core/core_registries.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/launch_record.hpp"
#include "vuro/core/lifecycle.hpp"
#include "vuro/core/navigation.hpp"
#include "vuro/core/open_url.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/core/status_items.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/testing/support.hpp"

namespace vuro {
namespace {

using ::testing::ElementsAre;

// What the posters were handed, run by the test as the message loop would.
std::vector<OnceFn<void()>> posted;
// The requested delay is kept beside each job, so the test can check the wait and then run the job
// without waiting.
std::vector<std::pair<std::uint32_t, OnceFn<void()>>> delayed;

void run_posted() {
    // A job may post further jobs, so the loop goes on until the queue stays empty. Each batch is
    // moved out first, because a push into the vector being walked could invalidate the iteration.
    while (!posted.empty()) {
        auto jobs = std::move(posted);
        posted.clear();
        for (auto& job : jobs) std::move(job)();
    }
}

TEST(StartupTest, WindowSizesFromTheEnvironment) {
    struct Case {
        std::string_view text;
        std::optional<WindowSize> size;
    };
    // Spaces around the numbers are accepted. A zero, negative or NaN width, a missing or capital
    // separator and a third part each give no size at all, not a partly read one.
    const Case cases[] = {
        {"1024x768", WindowSize{1024, 768}},
        {" 800 x 600 ", WindowSize{800, 600}},
        {"0x600", std::nullopt},
        {"abcx600", std::nullopt},
        {"1024", std::nullopt},
        {"1024X768", std::nullopt},
        {"-5x600", std::nullopt},
        {"nanx600", std::nullopt},
        {"800x600x2", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(app_window_size_from(c.text), c.size) << c.text;
}

// The whole start-up against the recording backend, from the platform run to
// the end of the message loop.
TEST(StartupTest, ThePlatformRunStartsTheApplicationInOrder) {
    // The variables are set before the run because start-up reads them. The size arrives in the
    // description given to the run function, the URL comes back through the URL handler, and the
    // autodrive names an id that no node has, which leads to the log line at the end.
    testing::ScopedEnv env;
    env.set("VURO_WINDOW", "1024x768");
    env.set("VURO_OPEN_URL", "pellix://start");
    env.set("VURO_AUTODRIVE", "nobody:press");
    env.unset("VURO_MEMORY_PROFILE");

    std::vector<std::string> seen;
    for (LifecyclePhase phase : {LifecyclePhase::WillLaunch, LifecyclePhase::DidLaunch, LifecyclePhase::DidExit})
        on_lifecycle(phase, [&seen, phase] { seen.emplace_back(lifecycle_phase_name(phase)); });
    // The URL handler refers to the local list, so it is registered under its own owner, which the
    // test disposes of at the end.
    const OwnerKey handlers = reactive_owner_new();
    with_owner(handlers, [&] {
        tree_on_open_url([&](std::string_view url) {
            seen.push_back("open " + std::string(url));
            return true;
        });
    });

    AppDescription description = spec_app_default();
    description.name = "Pellix";
    description.version = "2.0.0";
    description.frame_key = "main";
    std::optional<WindowSize> opened;
    FakeBackend* fake = nullptr;
    NodeId content;

    AppToolkit toolkit{
        .name = "mock",
        .post = [](OnceFn<void()> job) { posted.push_back(std::move(job)); },
        .post_delayed = [](std::uint32_t ms, OnceFn<void()> job) { delayed.emplace_back(ms, std::move(job)); },
        .run =
            [&](AppDescription described, BackendReady ready) {
                opened = described.window_size;
                seen.push_back("window " + described.name);
                auto backend = std::make_unique<FakeBackend>();
                // The plain pointer is taken before ownership moves into the ready callback. The
                // checks after the run use it, so they rely on the backend still being alive then.
                fake = backend.get();
                const VuroXamlHandle view = fake->make_handle();
                // This is the size that sets the first size class: 1280 is at least 1200, so
                // Large, and 840 lies between 480 and 900, so Medium. The 1024 wide request from
                // the environment would have given Expanded.
                std::move(ready)(std::move(backend), view, 1280, 840);
                seen.push_back("ready " + size_class_debug(*app_ambient_size_class_untracked(tree_root_node())));
                // The queue is drained after the "ready" entry is written, which is why the URL is
                // seen after it.
                run_posted();
                // A resize reaches the main root through the event sink.
                fake->tk_emit_event(tree_root_node().pack(), PieceEvent::WindowResized{599, 479});
                // The platform's back request, with no node, runs the system back.
                const std::uint64_t back = app_nav_register_back_handler(
                    BackHandler{tree_root_node(), [] { return std::uint64_t{0}; }, [] { return true; },
                                [] { return true; }, [&seen] { seen.emplace_back("back"); }});
                fake->tk_emit_event(kNoNodePacked, PieceEvent::DismissRequest{0});
                app_nav_unregister(back);
            },
    };
    // Start-up calls this to get the mount callback, which then receives the parent node. The
    // label's id is kept in content so that its frame can be looked up later.
    AppRoot root = [&]() -> MountCallback {
        return [&](NodeId parent) {
            content = app_mount_leaf_node(parent, "vuro.label", AnyBox(LabelProps{"hello", {}}), {}, 0);
        };
    };
    // A status item keeps the application running: the shell window is asked for.
    app_status_items_set({StatusIcon{"E700", "Pellix", {}}});
    app_platform_run(std::move(description), std::move(toolkit), std::move(root));
    // The items outlast the run, so they are taken away here and later tests do not start with
    // one.
    app_status_items_set({});

    EXPECT_EQ(app_toolkit_name(), "mock");
    // One item under the automatic settings gives two requests, matching the status item tests,
    // where keeping the application running and showing the presence each ask once.
    EXPECT_THAT(fake->calls_of("xaml_ensure_shell_window"),
                ElementsAre("xaml_ensure_shell_window(true)", "xaml_ensure_shell_window(true)"));
    EXPECT_EQ(opened, (WindowSize{1024, 768}));
    // "window Pellix" stands before "DidLaunch" because the run function starts first and
    // launching ends inside the ready callback. "DidExit" follows once the run function has
    // returned.
    EXPECT_THAT(seen, ElementsAre("WillLaunch", "window Pellix", "DidLaunch",
                                  "ready SizeClass { width: Large, height: Medium }", "open pellix://start", "back",
                                  "DidExit"));
    const auto record = app_launch_record();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->name, "Pellix");  // the identity defaults to the name
    EXPECT_EQ(record->version, "2.0.0");

    // The content was built under the main root and laid out.
    ASSERT_FALSE(content.is_none());
    EXPECT_TRUE(tree_node_frame(content).has_value());
    // Presentation answers and lifecycle phases reach their services.
    const auto& services = *tree_core_state().turn_services.borrow();
    EXPECT_TRUE(services[static_cast<std::size_t>(TurnService::Presentation)]);
    EXPECT_TRUE(services[static_cast<std::size_t>(TurnService::Lifecycle)]);
    EXPECT_TRUE(services[static_cast<std::size_t>(TurnService::ToolbarItem)]);
    EXPECT_TRUE(services[static_cast<std::size_t>(TurnService::TextResult)]);
    // The main window is registered and its description kept for the registry.
    EXPECT_EQ(app_window_main_root(), tree_root_node());
    ASSERT_TRUE(app_description_get().has_value());
    EXPECT_EQ(app_description_get()->frame_key, "main");
    EXPECT_EQ(app_ambient_size_class_untracked(tree_root_node()),
              (SizeClass{WidthClass::Compact, HeightClass::Compact}));

    // The autodrive waits 800 ms after the ready step.
    ASSERT_EQ(delayed.size(), 1u);
    EXPECT_EQ(delayed[0].first, 800u);
    // The capture starts just before the job runs, so the message is searched for among what is
    // logged from here on.
    LogCapture log;
    std::move(delayed[0].second)();
    EXPECT_TRUE(log.contains("vuro autodrive: id \"nobody\" not found"));
    reactive_owner_dispose(handlers);
}

}  // namespace
}  // namespace vuro
