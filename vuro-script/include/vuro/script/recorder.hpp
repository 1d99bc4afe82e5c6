// The action recorder: turns what the user does into automation steps. With a
// recording on, every recognised action is printed and kept, and the whole
// recording is rewritten to its file after each one; with only the action
// log on, actions are printed and nothing is kept. Both are switched on at
// start-up and stay on. Everything runs on the user-interface thread; the
// state is per thread and one action is handled at a time.
//
// The text typed into a secure field never leaves the recorder: the step,
// the printed line and the file carry one asterisk per character instead.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/script_protocol/step.hpp"

namespace vuro::script {

// What the recorder asks of the tree and where it prints, by packed node.
// An empty lookup answers "none" (or false, or turn 0); an empty `print`
// writes the line to the standard output.
struct RecorderServices {
    SharedFn<std::optional<std::string>(std::uint64_t)> element_id;
    SharedFn<std::optional<std::string>(std::uint64_t)> label;
    SharedFn<bool(std::uint64_t)> secure;
    SharedFn<std::uint64_t()> turn_count;
    SharedFn<void(std::string_view)> print;  // one whole line, line feed included
};

// The services over the installed tree: element ids, semantics labels, the
// secure form of text fields and the driver's turn count.
RecorderServices recorder_tree_services();
// Replaces this thread's services (start-up and tests).
void recorder_set_services(RecorderServices services);

// Start-up with VURO_RECORD: starts recording into `path`, installs the
// hooks and raises the signals.
void recorder_start_from_env(std::filesystem::path path);
// Start-up with VURO_LOG_ACTIONS=1: the action log, and the same hooks.
void recorder_start_log_actions();
// Begins a recording (once; later calls only replace the path) and writes the
// file at once, so it exists with an empty step list.
void recorder_start(std::optional<std::filesystem::path> path);
// Installs the action hook as the tree's event observer and the navigation
// hook as the router's path listener.
void recorder_install_hooks();

// The action hook.
void recorder_on_node_event(std::uint64_t node, const PieceEvent& event);
// The navigation hook: the app's new deep-link path and the destination's title.
void recorder_on_navigation(std::string_view route, std::optional<std::string_view> label);

// The printed line, without its line feed.
std::string recorder_step_line(const Step& step, const std::optional<std::string>& label, bool recording);
void recorder_print_step(const Step& step, const std::optional<std::string>& label, bool recording);
// Appends, or replaces the last step where a later one supersedes it.
void recorder_push_step(Step step, std::optional<std::string> label);
void recorder_publish();
// The script document of the steps, with each label as a comment on its step.
std::string recorder_render_script(const std::vector<Step>& steps,
                                   const std::vector<std::optional<std::string>>& labels);

// The label with white-space runs folded to single spaces and the ends trimmed.
std::string recorder_normalise_label(std::string_view label);

// This thread's recorded steps, for readers of the recording.
std::vector<Step> recorder_steps();
Signal<bool> recorder_recording_signal();
Signal<std::uint64_t> recorder_revision_signal();

}  // namespace vuro::script
