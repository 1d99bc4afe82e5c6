/*
 * Implements the steps that check the app without operating it: presence, text, values, frames,
 * native state, pixels, screenshots, web view scripts, accessibility and placeholders. Each
 * operation looks once and answers success, a retryable mismatch or a final failure; the waiting
 * is done by the caller's repeated tries. Two kinds of state outlast a try: the process-wide
 * screenshot counters, and the web evaluation slots, which let one evaluation span several tries.
 * Where the backend cannot report a property, the check succeeds and names it under "unread".
 */
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "step_ops.hpp"
#include "vuro/base/json_parse.hpp"
#include "vuro/base/json_write.hpp"
#include "vuro/core/capture_readiness.hpp"
#include "vuro/core/piece_ops.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/script/runner.hpp"
#include "vuro/script/runner_services.hpp"
#include "vuro/script/support.hpp"
#include "vuro/script/web_eval.hpp"
#include "vuro/spec/placeholder.hpp"

namespace vuro::script::detail {

namespace {

// Succeeds, yet lists the properties that could not be compared, as {"unread": ["checked"]}.
// Without names the reply carries no data.
Reply unread(std::vector<std::string> names) {
    Reply reply = Reply::success();
    if (names.empty()) return reply;
    JsonArray list;
    for (std::string& name : names) list.emplace_back(std::move(name));
    JsonValue data = JsonValue::object();
    data.set("unread", JsonValue(std::move(list)));
    reply.data = std::move(data);
    return reply;
}

// Retryable, as a layout or a control may still be on its way to the expected state.
Reply mismatches(const std::string& id, const std::vector<std::string>& found) {
    return retry(fmt::format("{}: {}", id, fmt::join(found, "; ")));
}

// One element's place as seen by the tree, by the native control and on the screen; the last two
// are absent where the backend does not tell.
struct PlacedFrame {
    Rect frame;
    std::optional<Rect> native;
    std::optional<Rect> screen;
};

std::expected<PlacedFrame, Reply> placed_frame(const std::string& id) {
    const std::expected<NodeId, Reply> node = runner_require_element(id);
    if (!node) return std::unexpected(node.error());
    // Window coordinates on both sides, so elements under different parents compare.
    const std::optional<Rect> frame = runner_node_window_frame(*node);
    if (!frame) return std::unexpected(retry(fmt::format("{} has no frame", id)));
    const std::optional<NativeProbe> probe = runner_native_probe(*node);
    return PlacedFrame{*frame, probe ? probe->frame : std::nullopt, runner_node_screen_frame(*node)};
}

// Where the element lies on the screen, for drivers that send real pointer
// events; only a backend whose controls know their screen position says.
void with_screen_frame(Reply& reply, const Rect& screen) {
    JsonValue frame = JsonValue::object();
    frame.set("x", JsonValue(screen.x));
    frame.set("y", JsonValue(screen.y));
    frame.set("width", JsonValue(screen.width));
    frame.set("height", JsonValue(screen.height));
    // Creates the object only if there is none, so an "unread" list already in the reply survives.
    if (!reply.data) reply.data = JsonValue::object();
    reply.data->set("screen", std::move(frame));
}

// Adds a line to out for each expected measure that is off by more than the tolerance. At the
// default of 1, an expected width of 100 accepts 101 and rejects 101.5. Measures the step leaves
// out are not checked, and x0 and y0 are subtracted from the position but not from the size.
void compare_frame(std::string_view label, const step::AssertFrame& s, const Rect& frame, double x0, double y0,
                   std::vector<std::string>& out) {
    const double tolerance = s.tolerance.value_or(1.0);
    const auto check = [&](std::string_view name, const std::optional<double>& expected, double found) {
        if (expected && std::abs(found - *expected) > tolerance) {
            out.push_back(fmt::format("{} {} {:.1f} ≠ {}", label, name, found, number_text(*expected)));
        }
    };
    check("width", s.width, frame.width);
    check("height", s.height, frame.height);
    check("x", s.x, frame.x - x0);
    check("y", s.y, frame.y - y0);
}

std::string optional_flag(const std::optional<bool>& flag) { return flag ? (*flag ? "true" : "false") : "none"; }

// Settling is checked before the host frame, since a running transition would change the picture
// anyway.
std::optional<Reply> capture_gates() {
    if (std::optional<Reply> unsettled = settled_gate()) return unsettled;
    if (std::optional<Reply> pending = runner_host_frame_ready()) return pending;
    return std::nullopt;
}

// Rounds down and clamps, because converting a double outside the target's range is undefined.
// 12.7 gives 12. The negated test also sends NaN to 0, which a plain "value <= 0" would let
// through.
std::uint64_t pixel_index(double value) {
    if (!(value > 0)) return 0;
    if (value >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(std::floor(value));
}

// Blocked, or the revision's drawing still to come (polled quickly, as a frame is near).
std::optional<Reply> checkpoint_gate(std::optional<NodeId> window, std::uint32_t revision, std::string_view step,
                                     std::string_view waiting, bool& reached) {
    const std::expected<CaptureReadiness, std::string> readiness = tree_capture_readiness(window, revision);
    if (!readiness) return fail(fmt::format("{} readiness: {}", step, readiness.error()));
    // The one state that asks for another try, after 16 milliseconds instead of 100.
    if (*readiness == CaptureReadiness::NotYetRendered) {
        Reply reply = retry(std::string(waiting));
        reply.quick_retry = true;
        return reply;
    }
    // Any other state lets the step go on with reached false, so a caller that promises a drawn
    // revision must look at the flag as well.
    reached = *readiness == CaptureReadiness::Rendered;
    return std::nullopt;
}

// Process-wide, like the captures they count: once nothing could ever be
// captured, later failures give up at once.
std::atomic<std::uint32_t> g_screenshot_failures{0};

// Set by the first successful capture and not reset here. From then on a failure cannot mark
// captures as unsupported for good.
std::atomic<bool> g_ever_captured{false};

// Set when a whole run of failures ended without a single capture before it; later failures then
// skip the counting.
std::atomic<bool> g_screenshot_unsupported{false};

constexpr std::string_view kWebEvalOperation = "vuro.webview.eval";

std::string role_name(std::uint8_t role, std::uint8_t level) {
    static constexpr std::array<std::string_view, 13> kNames{"None",     "Button", "Toggle", "Slider", "TextInput",
                                                             "Heading",  "Image",  "Meter",  "Group",  "Tree",
                                                             "TreeItem", "Tab",    "TabList"};
    // The heading is the one role shown with its level. Numbers beyond the table's 13 names print
    // as Role(n), so an unknown role does not read past the end.
    if (role == 5) return fmt::format("Heading({})", level);
    return role < kNames.size() ? std::string(kNames[role]) : fmt::format("Role({})", role);
}

// A text in double quotes, its quotes, backslashes and controls escaped.
}  // namespace

// Presence is retryable, since the element may be on its way out.
Reply op(const step::AssertMissing& s) {
    if (runner_find_element(s.id)) return retry(fmt::format("element {} is present", s.id));
    return Reply::success();
}

// Missing, without a frame, with an empty frame or natively invisible: each counts as hidden.
Reply op(const step::AssertHidden& s) {
    const std::optional<NodeId> node = runner_find_element(s.id);
    if (!node) return Reply::success();
    const std::optional<Rect> frame = runner_node_frame(*node);
    if (!frame || frame->width <= 0 || frame->height <= 0) return Reply::success();
    const std::optional<NativeProbe> probe = runner_native_probe(*node);
    // An unknown visibility is not equal to false, so an element whose control does not say still
    // counts as shown.
    if (probe && probe->present && probe->visible == false) return Reply::success();
    return retry(fmt::format("element {} is shown", s.id));
}

Reply op(const step::AssertText& s) {
    const std::expected<NodeState, Reply> state = runner_node_state(s.id);
    if (!state) return state.error();
    const std::string found = strip_isolation_marks(state->text);
    // A key wins over a literal text, and with neither the expected text is empty. Marks are
    // stripped on both sides, because localized text may carry them where the script's text does
    // not.
    const std::string expected = strip_isolation_marks(
        s.key ? runner_localized_text(*s.key, s.args ? JsonValue(*s.args) : JsonValue()) : s.text.value_or(""));
    if (found == expected) return Reply::success();
    return retry(fmt::format("{}: expected {}, found {}", s.id, expected, found));
}

// The JSON type of the expected value chooses what is compared: a string the text, a number the
// number, a bool the flag. Other types match nothing.
Reply op(const step::AssertValue& s) {
    const std::expected<NodeState, Reply> state = runner_node_state(s.id);
    if (!state) return state.error();
    bool matches = false;
    if (s.value.is_string()) {
        matches = strip_isolation_marks(state->text) == strip_isolation_marks(s.value.as_string());
    } else if (s.value.is_number()) {
        // The bound is exclusive: an expected 3 accepts 3.4 but not 3.5.
        matches = std::abs(state->number - s.value.as_f64()) < 0.5;
    } else if (s.value.is_bool()) {
        matches = s.value.as_bool() == state->flag;
    }
    if (matches) return Reply::success();
    return retry(fmt::format("{}: expected {}, probe text={} value={} flag={}", s.id, json_write(s.value), state->text,
                             number_text(state->number), state->flag ? "true" : "false"));
}

Reply op(const step::AssertFrame& s) {
    const std::expected<PlacedFrame, Reply> element = placed_frame(s.id);
    if (!element) return element.error();
    Rect origin;
    // Set from the start, so a check without a reference can compare native frames as they are.
    std::optional<Rect> native_origin = Rect{};
    if (s.relative_to) {
        const std::expected<PlacedFrame, Reply> reference = placed_frame(*s.relative_to);
        if (!reference) return reference.error();
        origin = reference->frame;
        // May become empty: then the native comparison is skipped even if the element itself has a
        // native frame, as the two positions would have no common origin.
        native_origin = reference->native;
    }
    std::vector<std::string> found;
    // With a reference at x 100 and the element at 120, the expected x is compared with 20.
    compare_frame("Vuro", s, element->frame, origin.x, origin.y, found);
    const bool native = element->native && native_origin;
    if (native) compare_frame("native", s, *element->native, native_origin->x, native_origin->y, found);
    if (!found.empty()) return mismatches(s.id, found);
    // Without a native frame on both sides only the tree's frame was checked, and the reply says
    // so.
    Reply reply = native ? Reply::success() : unread({"frame"});
    if (element->screen) with_screen_frame(reply, *element->screen);
    return reply;
}

// Compares the native control with the step's expectations, property by property. An enabled
// expectation must hold in the tree first, so that a disagreement there is reported as such and
// not as a native one.
Reply op(const step::AssertNative& s) {
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    // A default probe stands in for a missing one, so the comparisons need no separate case.
    const NativeProbe probe = runner_native_probe(*node).value_or(NativeProbe{});
    if (s.enabled) {
        const std::expected<NodeState, Reply> state = runner_node_state(s.id);
        if (!state) return state.error();
        if (state->enabled != *s.enabled) {
            return retry(fmt::format("{}: Vuro has enabled={}, expected {}", s.id, state->enabled ? "true" : "false",
                                     *s.enabled ? "true" : "false"));
        }
    }
    std::vector<std::string> unread_names;
    std::vector<std::string> found;
    // Skips what the step does not ask for, and keeps "not reported" apart from "reported and
    // different". Only the latter makes the check fail.
    const auto compare = [&](std::string_view name, bool expected_given, bool reported, bool equal,
                             const std::string& found_text, const std::string& expected_text) {
        if (!expected_given) return;
        if (!reported) {
            unread_names.emplace_back(name);
        } else if (!equal) {
            found.push_back(fmt::format("native {} {} ≠ expected {}", name, found_text, expected_text));
        }
    };
    const std::optional<std::string>& text = probe.text;
    compare("text", s.text.has_value(), text.has_value(),
            text && s.text && strip_isolation_marks(*text) == strip_isolation_marks(*s.text), text.value_or(""),
            s.text.value_or(""));
    const std::optional<double>& number = probe.number;
    // Allows a thousandth of the expected number, but no less than 0.001: 200 accepts a difference
    // of 0.2, and 0.5 one of 0.001.
    compare("number", s.number.has_value(), number.has_value(),
            number && s.number && std::abs(*number - *s.number) <= std::max(std::abs(*s.number), 1.0) * 0.001,
            number ? number_text(*number) : "", s.number ? number_text(*s.number) : "");
    const auto flag_row = [&](std::string_view name, const std::optional<bool>& expected,
                              const std::optional<bool>& reported) {
        compare(name, expected.has_value(), reported.has_value(), reported == expected, optional_flag(reported),
                optional_flag(expected));
    };
    flag_row("checked", s.checked, probe.checked);
    flag_row("enabled", s.enabled, probe.enabled);
    flag_row("visible", s.visible, probe.visible);
    // Differences come first; the unread names are passed on only when nothing differed.
    if (!found.empty()) return mismatches(s.id, found);
    return unread(std::move(unread_names));
}

// Captures the main window and compares one pixel, placed by fractions of the element's size. The
// gates come before any measuring, so that frames and picture belong to a settled, drawn state.
Reply op(const step::SamplePixel& s, std::uint32_t revision) {
    const std::optional<RgbColor> colour = runner_parse_color(s.color);
    // A malformed colour is final, as another try would read the same text.
    if (!colour) return fail(fmt::format("sample_pixel: {} is not #rrggbb", s.color));
    if (tree_capability_level(kPixelCapability) == 2) return unread({"pixel"});
    if (std::optional<Reply> gate = capture_gates()) return *gate;
    bool reached = false;
    if (std::optional<Reply> gate =
            checkpoint_gate(std::nullopt, revision, "sample_pixel", "waiting for a render checkpoint", reached)) {
        return *gate;
    }
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    const std::optional<Rect> element = runner_node_window_frame(*node);
    if (!element) return retry(fmt::format("{} has no frame", s.id));
    // The main window's content is the root's frame; its origin is the window's.
    const std::optional<Rect> window = tree_root_node_frame();
    if (!window) return retry("the window has no frame");
    const std::expected<PngBytes, std::string> png = runner_capture_main_window();
    if (!png) return retry(fmt::format("sample_pixel capture: {}", png.error()));
    const std::optional<CaptureInset> chrome = tree_window_chrome();
    const std::expected<RgbaImage, std::string> image = png_decode_rgba(*png);
    // A picture that cannot be decoded leaves the pixel unread instead of failing the step.
    if (!image) return unread({"pixel"});
    const double left = chrome ? chrome->left : 0.0;
    // Picture pixels per layout unit, with the side border counted on both sides: a picture 1640
    // wide over a window of 800 with borders of 10 gives 1640 / 820 = 2. The lower limit of 1
    // prevents a division by zero.
    const double scale = double(image->width) / std::max(window->width + 2 * left, 1.0);
    // Without chrome, whatever the image has above the content counts as title bar.
    const double top = chrome ? chrome->top : std::max(double(image->height) / scale - window->height, 0.0);
    // Layout position first, then scale: the middle of an element 100 wide at x 40, with no border
    // and the window at 0, is (50 + 40) * 2 = 180.
    const std::uint64_t px = pixel_index((s.x * element->width + element->x + left - window->x) * scale);
    const std::uint64_t py = pixel_index((s.y * element->height + element->y + top - window->y) * scale);
    // A fraction of 1 can fall just outside: at the right edge of a window 800 wide at scale 2 the
    // index is 1600, while the last column is 1599.
    if (px >= image->width || py >= image->height) {
        return fail(fmt::format("{}: ({}, {}) is outside the capture", s.id, px, py));
    }
    const std::optional<std::array<std::uint8_t, 4>> pixel = runner_pixel_at(*image, px, py);
    if (!pixel) return fail(fmt::format("{}: ({}, {}) is outside the capture", s.id, px, py));
    // The tolerance holds for each colour channel by itself, its bound included; the pixel's
    // fourth value is not compared.
    const int tolerance = s.tolerance.value_or(64);
    const std::array<std::uint8_t, 3> wanted{colour->red, colour->green, colour->blue};
    for (std::size_t channel = 0; channel < 3; ++channel) {
        if (std::abs(int((*pixel)[channel]) - int(wanted[channel])) > tolerance) {
            return retry(fmt::format("{} at ({}, {}): #{:02x}{:02x}{:02x} ≠ {}", s.id, number_text(s.x),
                                     number_text(s.y), (*pixel)[0], (*pixel)[1], (*pixel)[2], s.color));
        }
    }
    return Reply::success();
}

// Either captures here and returns the picture, or, when not in_process, only tells the client
// that the window is ready to be captured.
Reply op(const step::Screenshot& s, std::uint32_t revision) {
    if (std::optional<Reply> gate = capture_gates()) return *gate;
    std::optional<NodeId> window;
    if (s.window) {
        window = app_window_find_by_id(*s.window);
        // Retryable, since the window may still be opening.
        if (!window) return retry(fmt::format("no window {}", *s.window));
    }
    bool reached = false;
    if (std::optional<Reply> gate =
            checkpoint_gate(window, revision, "screenshot", "waiting for screenshot render checkpoint", reached)) {
        return *gate;
    }
    // The client may rely on the revision only when a drawing after it was seen.
    if (!s.in_process) {
        Reply reply = Reply::success();
        if (reached) reply.capture_revision = revision;
        return reply;
    }
    const std::expected<PngBytes, std::string> png =
        window ? runner_capture_window(*window) : runner_capture_main_window();
    if (png) {
        // A success ends the run of failures, so the limit below applies to consecutive ones.
        g_screenshot_failures = 0;
        g_ever_captured = true;
        Reply reply = Reply::success();
        reply.png_base64 = runner_base64_encode(*png);
        reply.capture_revision = revision;
        return reply;
    }
    // fetch_add gives the count before this failure, so the first 30 ask for another try and the
    // 31st gives up. Once captures are known as unsupported the left side decides and nothing is
    // counted.
    const bool give_up = (!g_ever_captured && g_screenshot_unsupported) || g_screenshot_failures.fetch_add(1) > 29;
    if (!give_up) return retry("the window has nothing to capture yet");
    g_screenshot_failures = 0;
    if (!g_ever_captured) g_screenshot_unsupported = true;
    // Giving up is a success with a mark, so a script can go on where no picture can be had.
    Reply reply = Reply::success();
    reply.screenshot_unsupported = true;
    return reply;
}

// Works across tries. The first one starts the evaluation and stores its slot; later ones find the
// slot by id and script and either go on waiting or judge the answer. A wrong or failed answer is
// noted and the slot is gone by then, so the next try evaluates the script afresh.
Reply op(const step::WebEval& s) {
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    const WebEvalKey key{s.id, s.script};
    // Prefers the last noted failure to the plain waiting text, so a step that times out during a
    // new evaluation still tells what was wrong.
    const auto awaiting = [&] {
        return retry(runner_web_eval_last_failure(key).value_or(fmt::format("web_eval {}: awaiting the engine", s.id)));
    };
    const WebEvalSlot slot = runner_web_eval_lookup(key);
    if (!slot) {
        WebEvalSlot fresh = runner_web_eval_slot_new();
        // The callback holds its own handle to the slot and does not touch the table. An answer
        // that comes before the insert below is therefore kept, and the next try finds it.
        const bool taken = piece_op_invoke(*node, kWebEvalOperation, s.script, [fresh](AnyBox answer) {
            // The answer arrives type-erased; another type than expected gives null and is
            // recorded as a failure, or the slot would stay pending.
            const auto* outcome = answer.get<std::expected<std::string, std::string>>();
            if (outcome == nullptr) {
                runner_result_slot_put(fresh, WebEvalFailed{"the web view answered in an unknown form"});
            } else if (*outcome) {
                runner_result_slot_put(fresh, WebEvalSucceeded{**outcome});
            } else {
                runner_result_slot_put(fresh, WebEvalFailed{outcome->error()});
            }
        });
        // Nothing took the operation, so no answer will come: the failure is final and no slot is
        // stored.
        if (!taken)
            return fail(fmt::format("web_eval {}: not a web view (or no webview piece registered an evaluator)", s.id));
        runner_web_eval_insert(key, std::move(fresh));
        return awaiting();
    }
    if (std::holds_alternative<WebEvalPending>(*slot->borrow())) {
        // Once removed, the slot is not found by the next try, which then starts a new evaluation.
        if (runner_web_eval_poll(key).value_or(false)) runner_web_eval_remove(key);
        return awaiting();
    }
    // Taken out before it is judged, so that a retry cannot meet the same answer again. The lookup
    // above has just found the key, so the entry is there.
    const std::optional<WebEvalEntry> entry = runner_web_eval_remove(key);
    const WebEvalState outcome = *entry->slot->borrow();
    const auto failed_with = [&](std::string inner) {
        std::string message = fmt::format("web_eval {}: {}", s.id, inner);
        runner_web_eval_note_failure(key, message);
        return retry(std::move(message));
    };
    if (const auto* failed = std::get_if<WebEvalFailed>(&outcome)) return failed_with(failed->error);
    const std::string& result = std::get<WebEvalSucceeded>(outcome).result;
    // A string result compares by its content, anything else by its JSON text.
    std::string value = result;
    // The JSON text "ok", quotes included, compares as ok, while 42 stays 42. A result that does
    // not parse is kept as it is.
    if (const auto parsed = json_parse(result); parsed && parsed->is_string()) value = parsed->as_string();
    // If the step gives both contains and text, both must hold.
    if (s.contains && value.find(*s.contains) == std::string::npos) {
        return failed_with(fmt::format("result {} does not contain {}", value, *s.contains));
    }
    if (s.text && value != *s.text) return failed_with(fmt::format("result {}, expected {}", value, *s.text));
    runner_web_eval_forget(key);
    return Reply::success();
}

// Compares what identified elements declare with what their native controls expose. Differences
// are gathered over the selected elements and reported together, as a final failure. An unknown id
// is retryable, because the element may still appear.
Reply op(const step::A11yAudit& s) {
    std::vector<ElementSnapshot> records = with_tree([](TreeHost& tree) { return tree.identified_elements(); });
    if (s.id) {
        std::erase_if(records, [&](const ElementSnapshot& record) { return record.element_id != *s.id; });
        if (records.empty()) return retry(fmt::format("a11y_audit: no element {}", *s.id));
    }
    std::vector<std::string> findings;
    for (const ElementSnapshot& record : records) {
        const NativeProbe probe = runner_native_probe_of(record.native_state);
        // Absent or hidden controls are passed over; one with unknown visibility is still audited.
        if (!probe.present || probe.visible == false) continue;
        const std::string& id = record.element_id;
        const Semantics& declared = record.semantics;
        if (probe.identifier != id) {
            findings.push_back(fmt::format("{}: native identifier {} ≠ {}", id, optional_text(probe.identifier), id));
        }
        // Heading levels are the platform's business; only the role must agree.
        if (declared.role != 0 && probe.role != 0 && declared.role != probe.role) {
            findings.push_back(fmt::format("{}: role {} ≠ expected {}", id, role_name(probe.role, probe.heading_level),
                                           role_name(declared.role, declared.role_detail)));
        }
        // Only a declared label is held against the control; one that the control has on its own
        // is accepted. The value below follows the same rule.
        if (declared.label && probe.label != declared.label) {
            findings.push_back(
                fmt::format("{}: label {} ≠ expected {}", id, optional_text(probe.label), *declared.label));
        }
        if (declared.value && probe.value != declared.value) {
            findings.push_back(
                fmt::format("{}: value {} ≠ expected {}", id, optional_text(probe.value), *declared.value));
        }
    }
    if (!findings.empty()) return fail(fmt::format("a11y_audit: {}", fmt::join(findings, "; ")));
    return Reply::success();
}

Reply op(const step::AssertOpenedUrl& s) {
    // No capture at all counts as an empty list, so the step retries and the message shows that
    // nothing was opened.
    const std::vector<std::string> opened = app_captured_opened_urls().value_or(std::vector<std::string>{});
    if (std::ranges::find(opened, s.url) != opened.end()) return Reply::success();
    return retry(fmt::format("{} was not opened (opened: {})", s.url, list_text(opened)));
}

Reply op(const step::AssertAnnounced& s) {
    const std::vector<std::string> announced = app_captured_announcements().value_or(std::vector<std::string>{});
    const std::string wanted = strip_isolation_marks(s.text);
    for (const std::string& entry : announced) {
        // The whole announcement must be equal apart from the isolation marks; part of a longer
        // one is not enough.
        if (strip_isolation_marks(entry) == wanted) return Reply::success();
    }
    return retry(fmt::format("{} was not announced (announced: {})", s.text, list_text(announced)));
}

Reply op(const step::AssertNoPlaceholders& s) {
    std::vector<std::string> kinds = spec_placeholder_kinds();
    // Kinds named in allow are accepted gaps; the step succeeds if no others are left.
    std::erase_if(kinds, [&](const std::string& kind) { return std::ranges::find(s.allow, kind) != s.allow.end(); });
    if (kinds.empty()) return Reply::success();
    return retry(
        fmt::format("rendered a placeholder for {} — no renderer on this backend. Enable the piece's feature "
                    "for this toolkit, or add the kind to `allow:` if the gap is intended.",
                    fmt::join(kinds, ", ")));
}

}  // namespace vuro::script::detail
