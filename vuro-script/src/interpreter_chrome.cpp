/*
 * Runs the script steps that act on what surrounds an element's own input: menus, toolbar,
 * windows, routes, focus, size class and modal dialogs. An `op` overload takes one kind of step,
 * checks it, calls an application or runner service, and usually drains the reactive queue so the
 * effects are handled before the reply goes back. A `retry` reply names a state that a repeat of
 * the step may find changed, while `fail` is for steps that cannot be carried out as written. The
 * focus counter is the only state kept here between steps.
 */
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "step_ops.hpp"
#include "vuro/core/edit_commands.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/navigation.hpp"
#include "vuro/core/open_url.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/script/menu_match.hpp"
#include "vuro/script/runner.hpp"
#include "vuro/script/runner_services.hpp"
#include "vuro/script/support.hpp"
#include "vuro/spec/pending_url.hpp"

namespace vuro::script::detail {

namespace {

// Keeps the search terms and the wording for messages together, so a reply names the item in the
// way the script asked for it.
struct MenuSelector {
    MenuCriteria criteria;
    std::string shown;  // how messages name the item
};

// An id wins and ends the choice, leaving item and key unused. Otherwise the title is the given
// item text, or the key's localized text when there is none, and a key also adds itself as the
// command id. The caller must make sure that one of the three is set, because `*key` is read
// without a test once id and item are both empty.
MenuSelector menu_selector(const std::optional<std::string>& id, const std::optional<std::string>& item,
                           const std::optional<std::string>& key, const std::optional<std::vector<std::string>>& path) {
    MenuSelector selector;
    selector.criteria.path = path.value_or(std::vector<std::string>{});
    if (id) {
        selector.criteria.item_id = *id;
        selector.shown = fmt::format("id {}", *id);
        return selector;
    }
    selector.criteria.title = item ? *item : runner_localized_text(*key, JsonValue());
    if (key) selector.criteria.command_id = *key;
    selector.shown = *selector.criteria.title;
    return selector;
}

// The standard commands someone offers, by their localization key.
std::uint64_t standard_handler(std::string_view key) {
    if (key == "vuro_about") return app_about_handler();
    if (key == "vuro_new_window") return app_new_window_handler();
    if (key == "vuro_preferences") return app_preferences_handler();
    if (key == "vuro_check_for_updates") return app_check_updates_handler();
    // Zero stands for no handler. The menu step tests the result as a condition and, on zero, goes
    // on to its ordinary replies.
    return 0;
}

// The toolbar step compares against this only after the snapshot turned out to hold no such item,
// so a search item that is in the snapshot takes the ordinary path.
constexpr std::string_view kSearchItem = "vuro::search";

// Serves the search item through the key window's search field when the toolbar snapshot does not
// list it. The text is entered before the submit event is posted, and one drain follows both.
Reply toolbar_search(const std::optional<std::string>& text, bool submit) {
    const std::optional<NodeId> field = app_search_field_of_key_window();
    if (!field) return retry(fmt::format("toolbar: no item {}", kSearchItem));
    if (!text) return fail("toolbar: vuro::search rides the navigation surface here, which takes text (or key) only");
    app_input_text(*field, *text);
    if (submit) post(*field, PieceEvent::Submitted{});
    reactive_drain();
    return Reply::success();
}

// Shared by deep links and plain routes. The first drain lets work already queued finish before
// the path is tried, and the second handles what the navigation set off. `message` is used only
// when the path is refused.
Reply open_route(std::string_view path, std::string message) {
    reactive_drain();
    if (!app_nav_open_path(path)) return retry(std::move(message));
    reactive_drain();
    return Reply::success();
}

// `fetch_add` yields the count before adding, so old values 0 to 9 give a retry and an old value
// of 10 fails: ten waits, then a failure on the eleventh disagreement since the last reset.
constexpr std::uint32_t kFocusPatience = 10;

// Lives outside the focus step because a repeated step starts again from the top with fresh
// locals. Agreement and final failure both set it back to zero, so either outcome leaves the next
// focus step its full patience.
std::atomic<std::uint32_t> g_focus_disagreements{0};

std::string_view flag_text(bool flag) { return flag ? "true" : "false"; }

// The lambda is instantiated for every kind in the variant, so a new kind of presentation without
// a `title` member would not compile here.
std::string presentation_title(const PresentSpec& spec) {
    return std::visit([](const auto& kind) { return kind.title; }, spec.value);
}

}  // namespace

// Reads the element's menu as data and narrows it to one item. Nothing is invoked unless exactly
// one item matches, has an action and is enabled.
Reply op(const step::ContextMenu& s) {
    // Absence counts as success only after the settled check. Without it, an element still on its
    // way in could be taken for absent and the step skipped.
    if (s.if_present) {
        if (std::optional<Reply> unsettled = settled_gate()) return *unsettled;
        if (!runner_find_element(s.id)) return Reply::success();
    }
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    const std::optional<MenuSource> source = runner_node_context_menu(*node);
    if (!source) return retry(fmt::format("context_menu {}: the element has no menu", s.id));
    const std::vector<MenuItem> items = menu_items_of(*source);
    // Has to come before `menu_selector`, which reads the key unchecked when id and item are both
    // empty.
    if (!s.item_id && !s.item && !s.key) return fail("context_menu: needs `item_id:`, `item:` or `key:`");
    const MenuSelector selector = menu_selector(s.item_id, s.item, s.key, s.path);
    const std::vector<MenuMatch> matches = menu_collect_matches(items, selector.criteria);
    if (matches.empty()) return retry(fmt::format("context_menu {}: no item {}", s.id, selector.shown));
    // Taking the first of several matches could run the wrong command, so this fails and leaves it
    // to the script to add a path.
    if (matches.size() > 1)
        return fail(fmt::format("context_menu {}: {} is ambiguous; add a path", s.id, selector.shown));
    const MenuMatch& match = matches.front();
    // An item without an action is a failure, since there is nothing here to invoke. A disabled
    // item gets a retry instead, because it may become enabled.
    if (!match.action) {
        return fail(fmt::format("context_menu {}: {} runs a native command (no vuro action)", s.id, selector.shown));
    }
    if (!match.enabled) return retry(fmt::format("context_menu {}: {} is disabled", s.id, selector.shown));
    app_menu_action_invoke(*match.action);
    reactive_drain();
    return Reply::success();
}

// Follows the context menu step, but searches a snapshot of the menu bar and has a second way to
// run the standard commands. The check on id, item and key comes first for the same reason as
// there.
Reply op(const step::Menu& s) {
    if (!s.id && !s.item && !s.key) return fail("menu: needs `id:`, `item:` or `key:`");
    const MenuSelector selector = menu_selector(s.id, s.item, s.key, s.path);
    const std::vector<MenuMatch> matches = menu_collect_matches(app_menu_bar_snapshot(), selector.criteria);
    // A standard entry the bar shows without an action (composed before its
    // command was offered) still runs what a click on it would run.
    const bool no_runnable_match = matches.empty() || (matches.size() == 1 && !matches.front().action);
    // Only a step with a key can take this way, and not when several items match. If the key has
    // no handler, control falls through: no match ends in a retry, and a single match without an
    // action ends in a failure.
    if (no_runnable_match && s.key) {
        if (const std::uint64_t handler = standard_handler(*s.key)) {
            app_menu_action_invoke(handler);
            reactive_drain();
            return Reply::success();
        }
    }
    if (matches.empty()) return retry(fmt::format("menu: no item {}", selector.shown));
    if (matches.size() > 1) {
        std::vector<std::string> paths;
        // Each path is the match's titles joined, so titles File and Export are listed as "File ▸
        // Export", which shows the script what to put in `path`.
        for (const MenuMatch& match : matches) paths.push_back(fmt::format("{}", fmt::join(match.titles, " ▸ ")));
        return fail(
            fmt::format("menu: {} is ambiguous — disambiguate with path: {}", selector.shown, list_text(paths)));
    }
    const MenuMatch& match = matches.front();
    if (!match.action) {
        return fail(fmt::format("menu: {} runs a native selector (no vuro action) — not invokable from vuroscript",
                                selector.shown));
    }
    if (!match.enabled) return retry(fmt::format("menu: {} is disabled", selector.shown));
    app_menu_action_invoke(*match.action);
    reactive_drain();
    return Reply::success();
}

// Turns the step into events reported under the item's native id. The checks run from general to
// specific, and no event is sent until those that apply to the item's kind have passed.
Reply op(const step::Toolbar& s) {
    // A key wins over literal text and is localized with the step's arguments when it has any.
    const std::optional<std::string> text =
        s.key ? std::optional<std::string>(runner_localized_text(*s.key, s.args ? JsonValue(*s.args) : JsonValue()))
              : s.text;
    const std::vector<ToolbarItem> items = app_toolbar_snapshot_items();
    const auto found = std::ranges::find(items, s.item, &ToolbarItem::id);
    if (found == items.end()) {
        if (s.item == kSearchItem) return toolbar_search(text, s.submit);
        return retry(fmt::format("toolbar: no item {}", s.item));
    }
    // Unlike a disabled menu item, which gets a retry, a disabled toolbar item fails at once.
    if (!found->enabled) return fail(fmt::format("toolbar: {} is disabled", s.item));
    // The snapshot's action is the id the native bar reports events under.
    const std::uint64_t native = found->action;
    if (native == 0) return fail(fmt::format("toolbar: {} has no command", s.item));
    // A bare step on a toggle would otherwise reach the last branch below and send an activation
    // that says nothing about the wanted state.
    if (std::holds_alternative<ToolbarToggle>(found->kind) && !s.on && !text) {
        return fail(fmt::format("toolbar: {} is a toggle — say `on: true` or `on: false`", s.item));
    }
    // Segments count from zero: with three of them, 0 to 2 are accepted and 3 fails. This branch
    // always returns, so text, `on` and `submit` play no part for a segmented item.
    if (const auto* segmented = std::get_if<ToolbarSegmented>(&found->kind)) {
        if (!s.index) return fail(fmt::format("toolbar: {} is segmented — say `index: <n>`", s.item));
        if (*s.index >= segmented->segments.size()) {
            return fail(
                fmt::format("toolbar: {} has {} segments, asked for {}", s.item, segmented->segments.size(), *s.index));
        }
        app_toolbar_script_event(native, ToolbarEvent{ToolbarEvent::Selected{*s.index}});
        reactive_drain();
        return Reply::success();
    }
    if (s.submit && !text) return fail(fmt::format("toolbar: submitting {} needs `text:` (or `key:`)", s.item));
    // Text takes precedence over `on`, and a step with neither becomes a plain activation.
    if (text) {
        app_toolbar_script_event(native, ToolbarEvent{ToolbarEvent::TextChanged{*text}});
        if (s.submit) {
            // Drains between the two events, so the text change has been handled by the time the
            // activation carrying the same text is sent.
            reactive_drain();
            app_toolbar_script_event(native, ToolbarEvent{ToolbarEvent::Activated{*text}});
        }
    } else if (s.on) {
        app_toolbar_script_event(native, ToolbarEvent{ToolbarEvent::Toggled{*s.on}});
    } else {
        app_toolbar_script_event(native, ToolbarEvent{ToolbarEvent::Activated{}});
    }
    reactive_drain();
    return Reply::success();
}

// Closing nothing is reported, so a script that expected a window learns it had none.
Reply op(const step::CloseWindow& s) {
    // Without an id the step closes the context window. An id that matches nothing does not fall
    // back to that window; it gives a retry that names the id.
    const std::optional<NodeId> window = s.window ? app_window_find_by_id(*s.window) : app_window_context_root();
    if (!window) return retry(s.window ? fmt::format("no window {}", *s.window) : std::string("no window to close"));
    app_window_request_close(*window);
    reactive_drain();
    return Reply::success();
}

// The lookup gets the normalized URL, while the message keeps it as the script wrote it.
Reply op(const step::DeepLink& s) {
    return open_route(spec_url_normalize(s.url), fmt::format("no route for {}", s.url));
}

// The route goes in as written, without the normalizing a deep link gets.
Reply op(const step::Navigate& s) { return open_route(s.route, fmt::format("no route {}", s.route)); }

// Success means only that the request was posted. Nothing is drained and no outcome is checked.
Reply op(const step::OpenUrl& s) {
    tree_post_open_request(s.url);
    return Reply::success();
}

// A back step that nothing took is reported whatever the window's width, so
// a script never believes it went back when it did not.
Reply op(const step::NavBack& s) {
    // Native mode requires settled transitions, then offers the step to the system back dispatch
    // and tries `runner_native_back` only if that did not take it. Otherwise `app_nav_back` alone
    // decides.
    if (s.native) {
        if (!runner_transitions_settled()) return retry(std::string(kUnsettled));
        if (app_nav_dispatch_system_back() || runner_native_back()) {
            reactive_drain();
            return Reply::success();
        }
    } else if (app_nav_back()) {
        reactive_drain();
        return Reply::success();
    }
    return retry("nothing to pop");
}

Reply op(const step::AssertRoute& s) {
    const std::optional<std::string> current = app_nav_current_path();
    // An absent current path equals no route, not even an empty one, so it ends in the retry.
    if (current == s.route) return Reply::success();
    return retry(fmt::format("expected route {}, current {}", s.route, optional_text(current)));
}

// Sets the focus and then reads it back, succeeding only when the two agree. `focused` defaults to
// true, so a step with just an id gives focus and `focused: false` takes it away.
Reply op(const step::Focus& s) {
    const bool wanted = s.focused.value_or(true);
    const std::expected<NodeId, Reply> node = runner_require_element(s.id);
    if (!node) return node.error();
    runner_set_focus(*node, wanted);
    reactive_drain();
    // Read after the drain, so a focus change handled there already counts in this run.
    const std::expected<NodeState, Reply> state = runner_node_state(s.id);
    if (!state) return state.error();
    if (state->focused == wanted) {
        g_focus_disagreements = 0;
        return Reply::success();
    }
    // A toolkit that never agrees is a failure, not a success after patience runs out.
    if (g_focus_disagreements.fetch_add(1) >= kFocusPatience) {
        g_focus_disagreements = 0;
        return fail(fmt::format("{}: the toolkit never reported focused={}", s.id, flag_text(wanted)));
    }
    return retry(fmt::format("{}: waiting for the toolkit to report focused={}", s.id, flag_text(wanted)));
}

// Only reads the state. It neither moves the focus nor touches the disagreement counter, so it has
// no patience limit of its own.
Reply op(const step::AssertFocused& s) {
    const bool wanted = s.focused.value_or(true);
    const std::expected<NodeState, Reply> state = runner_node_state(s.id);
    if (!state) return state.error();
    if (state->focused == wanted) return Reply::success();
    return retry(
        fmt::format("{}: expected focused={}, found focused={}", s.id, flag_text(wanted), flag_text(state->focused)));
}

// Both names are resolved before the override is applied, so an unknown width or height leaves the
// current one in place.
Reply op(const step::SizeClass& s) {
    if (s.width == "auto") {
        app_ambient_clear_size_class_override();
        reactive_drain();
        return Reply::success();
    }
    const std::optional<std::uint8_t> width = runner_size_class_width(s.width);
    if (!width) {
        return fail(
            fmt::format("size_class: unknown width {} (auto|compact|medium|expanded|large|extra-large)", s.width));
    }
    // Height class 2 applies when the step names no height.
    std::uint8_t height = 2;
    if (s.height) {
        const std::optional<std::uint8_t> named = runner_size_class_height(*s.height);
        if (!named) return fail(fmt::format("size_class: unknown height {} (compact|medium|expanded)", *s.height));
        height = *named;
    }
    app_ambient_override_size_class({static_cast<WidthClass>(*width), static_cast<HeightClass>(height)});
    reactive_drain();
    return Reply::success();
}

// Drops any size class override first, so that one set by an earlier step does not stay in force.
// With width or height missing, that is the whole step.
Reply op(const step::Resize& s) {
    if (!runner_transitions_settled()) return retry(std::string(kUnsettled));
    app_ambient_clear_size_class_override();
    reactive_drain();
    if (!s.width || !s.height) return Reply::success();
    // No client can resize a window it cannot see (offscreen, or under a
    // compositor that refuses), so the step asks for the size itself; the
    // toolkit's resize report brings the measured class, and the repeat checks it.
    tree_window_command(tree_root_node(),
                        WindowCommand{WindowCommand::MoveResize{std::nullopt, Size{*s.width, *s.height}}});
    reactive_drain();
    // Only the width class is compared. The height is requested but has no influence on the reply.
    const WidthClass wanted = size_class_width(*s.width);
    const std::optional<vuro::SizeClass> reported = app_window_size_class();
    if (reported && reported->width == wanted) return Reply::success();
    return retry(fmt::format(
        "resize to {}x{} wants width {}, window reports {} (a width within a few points of a breakpoint can fall "
        "the other side of it once safe-area insets come out — aim for mid-bucket)",
        number_text(*s.width), number_text(*s.height), width_class_name(wanted),
        reported ? "Some(" + size_class_debug(*reported) + ")" : std::string("None")));
}

Reply op(const step::DialogMode& s) {
    const DialogMode mode = s.mode == ModalMode::scripted ? DialogMode::Scripted : DialogMode::Native;
    // A returned string is the reason for a refusal; an empty optional means the mode was
    // accepted.
    if (std::optional<std::string> refused = app_set_dialog_mode(mode)) return fail(*std::move(refused));
    return Reply::success();
}

// Looks without answering, so a presentation found here stays pending for a later `Respond` step.
Reply op(const step::AssertNotPresented&) {
    const auto front = app_present_oldest_pending();
    if (!front) return Reply::success();
    return retry(fmt::format("unanswered presentation: {}", presentation_title(front->second)));
}

Reply op(const step::AssertPresented& s) {
    const auto front = app_present_oldest_pending();
    if (!front) return retry("no modal presented");
    // Isolation marks are stripped from both titles, so marks inserted around text do not break
    // the comparison with a plain title. With no expected title, any pending modal will do.
    const std::string title = strip_isolation_marks(presentation_title(front->second));
    if (s.title && title != strip_isolation_marks(*s.title)) {
        return retry(fmt::format("modal title {} != expected {}", title, *s.title));
    }
    return Reply::success();
}

// Answers the oldest pending presentation. If several fields are set, the order is dismiss, text,
// path, button, and a step with none of them dismisses.
Reply op(const step::Respond& s) {
    const auto front = app_present_oldest_pending();
    if (!front) return retry("no modal to respond to");
    PresentAnswer answer{PresentAnswer::Dismissed{}};
    if (s.dismiss) {
        answer.value = PresentAnswer::Dismissed{};
    } else if (s.text) {
        answer.value = PresentAnswer::Text{*s.text};
    } else if (s.path) {
        // The `error_code` overload reports a failure as a value, so it becomes a reply rather
        // than an exception. A relative path is resolved against the process's current directory,
        // and the file need not exist.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(*s.path, error);
        if (error) return fail(fmt::format("respond: cannot make {} absolute: {}", *s.path, error.message()));
        // A path that is not Unicode would reach the program changed; refuse it.
        std::string text = absolute.string();
        if (!runner_valid_utf8(text)) return fail(fmt::format("respond: the path {} is not valid Unicode", *s.path));
        answer.value = PresentAnswer::Paths{{std::move(text)}};
    } else if (s.button) {
        // Tested before the cast, which would turn -1 into 18446744073709551615 and pass it on as
        // a button index.
        if (*s.button < 0) return fail(fmt::format("respond: button {} is not an index", *s.button));
        answer.value = PresentAnswer::Button{static_cast<std::uint64_t>(*s.button)};
    }
    // Reached only with a complete answer, so a refused path or button leaves the presentation
    // pending.
    app_present_respond(front->first, std::move(answer));
    reactive_drain();
    return Reply::success();
}

}  // namespace vuro::script::detail
