// The step interpreter: runs one step against the live interface on the
// user-interface thread and answers its reply. It never waits: a condition
// that may still come true is a retryable failure, and the hand-off runs the
// step again until its deadline.
#pragma once

#include <cstdint>
#include <string_view>

#include "vuro/core/piece_event.hpp"
#include "vuro/script/hand_off.hpp"
#include "vuro/script_protocol/step.hpp"
#include "vuro/script_protocol/step_reply.hpp"

namespace vuro::script {

// `sequence` is the request's: the capture steps echo it as their capture
// revision, and the attempts of a wait_idle wait on one input mark by it.
StepReply run_step(Step step, std::uint32_t sequence);

// `run_step`, then the element-id evidence of a successful step and the
// animation-speed flag. What the server and the conformance runner call.
StepReply script_resolve_and_run(Step step, std::uint32_t sequence);

// The key event a `key` step delivers. Only a target that takes typed text
// gets the key as inserted text, and only for a printable key pressed with
// nothing but shift; everything else is the bare key.
PieceEvent::Key script_key_event(std::string_view key, std::uint8_t modifiers, bool takes_text);

// Drops what a finished step's attempts left behind (a pending evaluation).
void script_step_ended(const Step& step);

// The hand-off that reaches `script_resolve_and_run`, for `script_install`.
MainHandOff script_main_hand_off();

// Makes this thread's conformance runs use the core's host, with their
// steps run by `script_resolve_and_run`. Start-up calls it beside
// `script_install`.
void script_install_conformance_host();

}  // namespace vuro::script
