// The action recorder over a fake tree: what is printed, what is kept, what
// the recording file holds. Recording never switches off on a thread, so
// every case runs on a thread of its own.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vuro/base/file.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/script/recorder.hpp"

namespace recorder_test {
namespace {

namespace script = vuro::script;
namespace step = vuro::step;
using vuro::PieceEvent;

// Feeds hand-made node events and route changes to the action recorder and compares what comes
// out: printed lines, kept steps, the YAML file and a revision number. A recorder test starts a
// fresh thread, installs the fake services, switches recording or logging on and only then sends
// events; one test leaves it off on purpose. The fake tree is shared between the test and the
// services, so a test can change labels or the turn between two events and read back the printed
// lines. The last test needs none of this and calls the rendering functions directly.
vuro::Step tap(const char* id) {
    step::Tap tap;
    tap.id = id;
    return tap;
}

// Joins before returning, so the body may use the test's data and its failures belong to the
// running test. A failed ASSERT leaves only the body, which also skips any clean-up at its end.
template <class Body>
void on_fresh_thread(Body body) {
    std::thread(body).join();
}

// State behind the fake services. Node 99 is deliberately absent from ids, labels start empty, and
// turn moves only when a test changes it.
struct FakeTree {
    std::map<std::uint64_t, std::string> ids{{1, "name"}, {2, "password"}, {3, "save"},
                                             {4, "dark"}, {5, "volume"},   {6, "other"}};
    std::map<std::uint64_t, std::string> labels;
    std::uint64_t turn = 10;
    std::vector<std::string> lines;
};

// Call this before sending events. Each closure that needs the tree holds its own shared_ptr, so
// the tree outlives the test body if the recorder keeps the services longer.
std::shared_ptr<FakeTree> install_fake() {
    auto tree = std::make_shared<FakeTree>();
    script::RecorderServices services;
    services.element_id = [tree](std::uint64_t node) -> std::optional<std::string> {
        if (auto it = tree->ids.find(node); it != tree->ids.end()) return it->second;
        return std::nullopt;
    };
    services.label = [tree](std::uint64_t node) -> std::optional<std::string> {
        if (auto it = tree->labels.find(node); it != tree->labels.end()) return it->second;
        return std::nullopt;
    };
    // Secrecy goes by node number, not by the id "password"; keep node 2 in step with the ids
    // above.
    services.secure = [](std::uint64_t node) { return node == 2; };
    // Reads the turn at the time of the call, so a test can move time on after installing the
    // services.
    services.turn_count = [tree] { return tree->turn; };
    // Copies the text, since the view need not stay valid after the call.
    services.print = [tree](std::string_view line) { tree->lines.emplace_back(line); };
    script::recorder_set_services(std::move(services));
    return tree;
}

// The process id keeps test runs in parallel apart, and name keeps the tests of one run apart.
// Removing a leftover first means that any file found later was written by this test; a file that
// does not exist is no error here.
std::filesystem::path temp_file(const char* name) {
    const auto path = std::filesystem::temp_directory_path() /
                      (std::string("vuro-recorder-") + std::to_string(::getpid()) + "-" + name + ".yaml");
    std::filesystem::remove(path);
    return path;
}

// The marker makes an unreadable file differ from an empty one in a failed comparison.
std::string file_text(const std::filesystem::path& path) { return vuro::read_file(path).value_or("<missing>"); }

TEST(Recorder, TypingMergesPerFieldAndStartsWithAnEmptyFile) {
    on_fresh_thread([] {
        auto tree = install_fake();
        const auto path = temp_file("typing");
        script::recorder_start_from_env(path);
        // The file is written on starting, before any action, so a session without actions still
        // leaves a valid flow.
        EXPECT_EQ(file_text(path), "flow: []\n");
        EXPECT_TRUE(script::recorder_recording_signal().get_untracked());

        // Each change prints a line, but changes in a row to the same field overwrite one step:
        // "a", "ab", "abc" leave a single input with "abc".
        for (const char* text : {"a", "ab", "abc"}) script::recorder_on_node_event(1, PieceEvent::TextChanged{text});
        EXPECT_EQ(tree->lines.size(), 3u);
        EXPECT_EQ(tree->lines[2], "vuro record ▸ input name = \"abc\"\n");
        ASSERT_EQ(script::recorder_steps().size(), 1u);

        script::recorder_on_node_event(6, PieceEvent::TextChanged{"x"});
        // Merging looks only at the latest step. Field 6 came in between, so this text for field 1
        // becomes a third step and the earlier "abc" stays.
        script::recorder_on_node_event(1, PieceEvent::TextChanged{"abcd"});
        EXPECT_EQ(script::recorder_steps().size(), 3u);
        EXPECT_EQ(file_text(path),
                  "flow:\n- input:\n    id: name\n    text: abc\n- input:\n    id: other\n    text: x\n"
                  "- input:\n    id: name\n    text: abcd\n");
        // One for starting, one per handled action.
        EXPECT_EQ(script::recorder_revision_signal().get_untracked(), 6u);
        std::filesystem::remove(path);
    });
}

TEST(Recorder, SecureFieldTextNeverLeavesTheRecorder) {
    on_fresh_thread([] {
        auto tree = install_fake();
        const auto path = temp_file("secure");
        script::recorder_start_from_env(path);
        script::recorder_on_node_event(2, PieceEvent::TextChanged{"hünter2"});
        ASSERT_EQ(tree->lines.size(), 1u);
        // The mask has one star per character and not per byte: the text is 7 characters but 8
        // bytes in UTF-8, and 7 stars are expected.
        EXPECT_EQ(tree->lines[0], "vuro record ▸ input password = \"*******\"\n");
        const auto steps = script::recorder_steps();
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(std::get<step::Input>(steps[0]).text, "*******");
        // Searches for a plain ASCII part of the text, so an escaped or differently encoded "ü"
        // could not hide a leak.
        EXPECT_EQ(file_text(path).find("nter"), std::string::npos);
        std::filesystem::remove(path);
    });
}

TEST(Recorder, EventKindsBecomeSteps) {
    on_fresh_thread([] {
        auto tree = install_fake();
        script::recorder_start(std::nullopt);
        script::recorder_on_node_event(4, PieceEvent::ToggleChanged{1});
        script::recorder_on_node_event(4, PieceEvent::ToggleChanged{0});
        script::recorder_on_node_event(5, PieceEvent::SliderFinal{0.25});
        script::recorder_on_node_event(5, PieceEvent::SliderFinal{3});
        script::recorder_on_node_event(6, PieceEvent::ItemSelected{2});
        script::recorder_on_node_event(6, PieceEvent::ItemSelected{4});
        script::recorder_on_node_event(6, PieceEvent::RowActivated{7});
        script::recorder_on_node_event(6, PieceEvent::FocusChanged{true});  // not an action
        script::recorder_on_node_event(99, PieceEvent::Pressed{});          // no element id

        // Nine events give seven lines: the focus change and the node without an id print nothing.
        // Whole slider values are printed without decimals, so 3 and not 3.0.
        EXPECT_EQ(tree->lines, (std::vector<std::string>{
                                   "vuro record ▸ toggle dark = on\n",
                                   "vuro record ▸ toggle dark = off\n",
                                   "vuro record ▸ set_value volume = 0.25\n",
                                   "vuro record ▸ set_value volume = 3\n",
                                   "vuro record ▸ select other = 2\n",
                                   "vuro record ▸ select other = 4\n",
                                   "vuro record ▸ activate other = 7\n",
                               }));
        // A toggle replays as a toggle with its state; repeated selections keep the last.
        EXPECT_EQ(script::recorder_steps(),
                  (std::vector<vuro::Step>{step::Toggle{"dark", true}, step::Toggle{"dark", false},
                                           step::SetValue{"volume", 0.25}, step::SetValue{"volume", 3},
                                           [] {
                                               step::Select select;
                                               select.id = "other";
                                               select.index = 4;
                                               return select;
                                           }(),
                                           step::Activate{"other", 7}}));
    });
}

TEST(Recorder, RepeatedTapsAtAPointAfterAPlainTapAreDropped) {
    on_fresh_thread([] {
        auto tree = install_fake();
        script::recorder_start(std::nullopt);
        // This plain press already stands for the tap, so the two positioned taps after it on the
        // same node add neither a line nor a step.
        script::recorder_on_node_event(3, PieceEvent::Pressed{});
        script::recorder_on_node_event(3, PieceEvent::Tap{1, 2});
        script::recorder_on_node_event(3, PieceEvent::Tap{1, 2});
        EXPECT_EQ(tree->lines.size(), 1u);
        script::recorder_on_node_event(6, PieceEvent::ItemSelected{1});
        script::recorder_on_node_event(3, PieceEvent::Tap{1, 2});  // counts again after another action
        script::recorder_on_node_event(3, PieceEvent::Pressed{});  // two taps stay two steps
        EXPECT_EQ(tree->lines.size(), 4u);
        EXPECT_EQ(script::recorder_steps().size(), 4u);
        // Six is more than the four lines and the four steps, so the revision tells that something
        // changed and is no count of either.
        EXPECT_EQ(script::recorder_revision_signal().get_untracked(), 6u);
    });
}

TEST(Recorder, NavigationReplacesTheTapThatCausedIt) {
    on_fresh_thread([] {
        auto tree = install_fake();
        script::recorder_start(std::nullopt);
        tree->labels[3] = "Save";
        script::recorder_on_node_event(3, PieceEvent::Pressed{});
        // One turn after the press, the navigation still counts as its result and takes the place
        // of the tap in the steps.
        tree->turn += 1;
        script::recorder_on_navigation("/done", "Done");
        EXPECT_EQ(script::recorder_steps(), (std::vector<vuro::Step>{step::Navigate{"/done"}}));

        script::recorder_on_node_event(3, PieceEvent::Pressed{});
        // Two turns are too many: the tap stays and the navigation becomes a step of its own.
        tree->turn += 2;
        script::recorder_on_navigation("/later", std::nullopt);
        script::recorder_on_navigation("", std::nullopt);  // chains of route changes keep the last
        // "/later" is replaced by the empty route that follows it directly, while "/done" survives
        // because a tap lies between. The kept tap holds only its id, although node 3 has a label.
        EXPECT_EQ(script::recorder_steps(),
                  (std::vector<vuro::Step>{step::Navigate{"/done"}, tap("save"), step::Navigate{""}}));
        // An empty route is stored as it is but printed as "/".
        EXPECT_EQ(tree->lines.back(), "vuro record ▸ navigate → /\n");
    });
}

TEST(Recorder, ActionLogAlonePrintsAndKeepsNothing) {
    on_fresh_thread([] {
        auto tree = install_fake();
        script::recorder_start_log_actions();
        // The spaces and the line break must come out as single spaces, with none at the ends, so
        // that an action stays on one line.
        tree->labels[3] = "  Save\n file ";
        // The hook sees what the tree queues for its driver.
        vuro::tree_queue_node_event(3, PieceEvent::Pressed{});
        // So does the router's path listener.
        vuro::app_nav_publish_path("/x", std::nullopt);
        EXPECT_EQ(tree->lines,
                  (std::vector<std::string>{"vuroscript ▸ tap save  \"Save file\"\n", "vuroscript ▸ navigate → /x\n"}));
        EXPECT_TRUE(script::recorder_steps().empty());
        // The revision moves for logged actions too, even though no steps are kept.
        EXPECT_EQ(script::recorder_revision_signal().get_untracked(), 2u);
    });
}

TEST(Recorder, NothingHappensWhileOff) {
    on_fresh_thread([] {
        auto tree = install_fake();
        // The services are in place and only the start call is absent. This relies on the fresh
        // thread, as one that had recorded before would still be recording.
        script::recorder_on_node_event(3, PieceEvent::Pressed{});
        script::recorder_on_navigation("/x", std::nullopt);
        EXPECT_TRUE(tree->lines.empty());
        EXPECT_EQ(script::recorder_revision_signal().get_untracked(), 0u);
    });
}

TEST(Recorder, RenderedScriptCarriesLabelComments) {
    step::Select select;
    select.id = "list";
    select.index = 1;
    const std::vector<vuro::Step> steps{tap("save"), step::SetValue{"volume", 2}, step::Navigate{"/a"}, select,
                                        step::Toggle{"dark", true}};
    // Labels pair with steps by position, so both lists need the same order. A step without a
    // label gets no comment, and set_value gets none although it has one here.
    const std::vector<std::optional<std::string>> labels{"Say \"hi\"\t now", "Volume", "Home", std::nullopt, "Dark"};
    // In the script, quotes inside a label are dropped and runs of white space become one space.
    // Numbers keep a decimal, so 2 is written as 2.0, unlike in the printed lines.
    EXPECT_EQ(script::recorder_render_script(steps, labels),
              "flow:\n"
              "- tap:\n    id: save # \"Say hi now\"\n    if_present: false\n    modifiers: []\n"
              "- set_value:\n    id: volume\n    value: 2.0\n"
              "- navigate:\n    route: /a # \"Home\"\n"
              "- select:\n    id: list\n    index: 1\n"
              "- toggle:\n    id: dark # \"Dark\"\n    value: true\n");
    // The console line keeps the inner quotes that the script drops. It has no line break at its
    // end, while the lines handed to the print service do.
    EXPECT_EQ(script::recorder_step_line(steps[0], labels[0], true), "vuro record ▸ tap save  \"Say \"hi\" now\"");
}

}  // namespace
}  // namespace recorder_test
