/*
 * Takes the numbered events a web view raises and routes each to a binding, a handler or a command
 * sent back to the view. Payloads are either JSON or fields split by a separator character, and
 * one that cannot be read is dropped. Navigation and numeric reports arrive in bursts, so they
 * pass through a LatestValueCell that writes only the newest to its binding after a short delay.
 * Commands leave through webview_target_send, which also covers a target that is unavailable.
 */
#include "vuro/webview/page_events.hpp"

#include <charconv>
#include <cmath>
#include <map>

#include "vuro/base/text.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/node_event_handler.hpp"
#include "vuro/core/sleep.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/webview/browsing.hpp"
#include "vuro/webview/command_channel.hpp"
#include "vuro/webview/eval.hpp"

namespace vuro::webview {

namespace {

constexpr char kPageEventSeparator = '\x1f';
// Reports stored within this wait are merged, so the binding is set at most once per wait.
constexpr std::uint32_t kDeliveryMillis = 16;

// The whole trimmed text must be a number: "1.5x" and empty text are refused. from_chars also
// accepts "inf" and "nan", which the isfinite test turns away.
std::optional<double> finite_number(std::string_view text) {
    text = trim_white_space(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The next field up to a separator, and whether one followed.
std::pair<std::string_view, bool> next_field(std::string_view& rest) {
    const std::size_t at = rest.find(kPageEventSeparator);
    // Without a separator the rest is the last field. Emptying it makes a further call return an
    // empty field instead of the same one again.
    if (at == std::string_view::npos) return {std::exchange(rest, {}), false};
    const std::string_view field = rest.substr(0, at);
    rest.remove_prefix(at + 1);
    return {field, true};
}

// Reads the signal untracked, so that handling an event does not subscribe whatever scope is
// running to it.
template <class T>
std::shared_ptr<Binding<T>> read_binding(const BindingSignal<T>& signal) {
    return untrack([&] { return signal.get(); });
}

// Event numbers are request ids from 1 up; anything at or above 2^64 saturates.
std::uint64_t request_id_of(double number) {
    // Casting a double that does not fit the integer type is undefined behaviour, so the limit is
    // tested before the cast.
    if (number >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(number);
}

void open_link(WebEventContext& context, const std::string& url) {
    const bool in_view = webview_scheme_stays_in_view(url);
    // Past this test a handler surely exists: either the external one is set and the scheme leaves
    // the view, or on_link is set. The choice below relies on that and calls it unchecked.
    if (!context.on_link && (!context.on_external_link || in_view)) {
        webview_open_outside(url);
        return;
    }
    const auto& handler = context.on_external_link && !in_view ? context.on_external_link : context.on_link;
    switch (handler(url)) {
        case LinkAction::OpenExternally: webview_open_outside(url); break;
        case LinkAction::OpenHere:
            // A scheme that does not stay in the view cannot be navigated to, so OpenHere does
            // nothing for it.
            if (in_view) webview_target_send(context.target, WebCommand{WebCommand::Navigate{url}});
            break;
        default: break;
    }
}

void on_message(WebEventContext& context, const std::string& text) {
    JsonResult<MessageReport> report = read_message_report(text);
    if (!report) return;
    std::optional<std::string> reply;
    for (const auto& [name, handler] : context.message_handlers) {
        if (name != report->message.name) continue;
        // The message is moved into the handler, so the loop must stop here: another name
        // comparison would read a moved-from string. The first handler with the name wins.
        reply = handler(std::move(report->message));
        break;
    }
    // Sent even when no handler matched, with an empty reply, because the page keeps a promise
    // waiting under this id until a reply names it.
    webview_target_send(context.target, WebCommand{WebCommand::Reply{report->id, std::move(reply)}});
}

void on_blocked_loads(WebEventContext& context, const std::string& text) {
    if (!context.blocked_loads) return;
    if (JsonResult<std::vector<BlockedLoad>> loads = read_blocked_loads(text)) {
        // The payload may also be a single object rather than a list. Wrapping it in brackets lets
        // the list reader handle both, and the size test refuses text such as two objects joined
        // by a comma.
        context.blocked_loads->push_all(std::move(*loads));
    } else if (JsonResult<std::vector<BlockedLoad>> one = read_blocked_loads("[" + text + "]");
               one && one->size() == 1) {
        context.blocked_loads->push(std::move(one->front()));
    }
}

}  // namespace

// An unavailable target has no view to act, so commands to it are dropped. Evaluate is the
// exception: its caller waits on a request id, so a failure text is delivered as the reply.
void webview_target_send(const WebCommandTarget& target, WebCommand command) {
    if (!target.unavailable) {
        webview_send(target.node, std::move(command));
        return;
    }
    if (const auto* evaluate = std::get_if<WebCommand::Evaluate>(&command.value)) {
        webview_eval_reply(evaluate->request_id, std::string("0") + kPageEventSeparator + "Unsupported" +
                                                     kPageEventSeparator + "private browsing unavailable");
    }
}

// Expects three flag characters, progress, url and an optional title. Flags "101" with progress
// 0.456 read as loading, not back, forward, and 0.46. Any flag character other than '1' counts as
// false.
std::optional<NavigationReport> read_navigation_state(std::string_view text) {
    std::string_view rest = text;
    const auto [flags, after_flags] = next_field(rest);
    if (flags.size() != 3 || !after_flags) return std::nullopt;
    const auto [progress_text, after_progress] = next_field(rest);
    if (!after_progress) return std::nullopt;
    const std::optional<double> progress = finite_number(progress_text);
    if (!progress) return std::nullopt;
    NavigationReport report;
    report.loading = flags[0] == '1';
    report.can_go_back = flags[1] == '1';
    report.can_go_forward = flags[2] == '1';
    // Clamping comes first, so 1.7 becomes 1. Rounding to hundredths then makes tiny progress
    // changes compare equal, and deliver skips equal reports.
    report.progress = std::round(std::clamp(*progress, 0.0, 1.0) * 100.0) / 100.0;
    const auto [url, has_title] = next_field(rest);
    report.url = std::string(url);
    // The title is everything left, not one more field, so a separator inside a title is kept.
    if (has_title) report.title = std::string(rest);
    return report;
}

// Each of the three numbers must be followed by a separator, then comes a flag of exactly 0 or 1.
// The fields 10, 20, 30, 1 give those numbers and true.
std::optional<NumericReport> read_numeric_report(std::string_view text) {
    std::string_view rest = text;
    double numbers[3] = {};
    for (double& number : numbers) {
        const auto [field, more] = next_field(rest);
        const std::optional<double> value = finite_number(field);
        if (!value || !more) return std::nullopt;
        number = *value;
    }
    const auto [flag, more] = next_field(rest);
    if (flag != "0" && flag != "1") return std::nullopt;
    return NumericReport{numbers[0], numbers[1], numbers[2], flag == "1"};
}

// Overwrites any value still waiting and starts a delivery only if none is pending. Three reports
// within one wait therefore lead to one write, of the third.
template <class T>
void LatestValueCell<T>::store_latest(const std::shared_ptr<LatestValueCell>& cell, T value) {
    *cell->latest_.borrow_mut() = std::move(value);
    // The flag stays set after a delivery ends, so the task itself must be asked whether it has
    // finished.
    if (cell->scheduled_ && !app_task_is_finished(cell->task_)) return;
    cell->scheduled_ = true;
    cell->task_ = app_spawn_local(deliver(cell));
}

// Clears the flag before cancelling, so a second call has nothing left to cancel.
template <class T>
void LatestValueCell<T>::release() {
    if (std::exchange(scheduled_, false)) app_task_cancel(task_);
}

// The cell is taken by value so that the coroutine's own reference keeps it alive across the
// sleep.
template <class T>
Task<void> LatestValueCell<T>::deliver(std::shared_ptr<LatestValueCell> cell) {
    co_await app_sleep_new(kDeliveryMillis);
    auto latest = cell->latest_.borrow_mut();
    // Taking the value out leaves the cell empty, so one stored value is not delivered twice.
    std::optional<T> value = std::exchange(*latest, std::nullopt);
    if (!value) co_return;
    // An unchanged value is not written, which spares the binding's readers a needless update.
    if (read_binding(cell->binding_)->get() == *value) co_return;
    read_binding(cell->binding_)->set(std::move(*value));
}

// The template bodies live in this source file, so each value type used elsewhere needs its own
// instantiation here.
template class LatestValueCell<NavigationReport>;
template class LatestValueCell<NumericReport>;

// Numbers from 1 up answer an evaluation and carry its request id; zero and below select the kind
// of event. A number with no branch, such as 0.5 or -2, does nothing.
void webview_page_event(WebEventContext& context, const PieceEvent::Named& event) {
    const double number = event.number;
    const std::string& text = event.text;
    if (number >= 1) {
        webview_eval_reply(request_id_of(number), text);
    } else if (number == 0) {
        // The binding is written before the callback runs, so the callback already sees the new
        // address.
        webview_set_url(context.url_binding, text);
        if (context.on_url_changed) context.on_url_changed();
    } else if (number == -13) {
        // The view shows the page it showed before the load: no new page.
        // One that never showed a page has no address to give back.
        if (!text.empty()) webview_set_url(context.url_binding, text);
        if (context.on_page_kept) context.on_page_kept(!text.empty());
    } else if (number == -1) {
        open_link(context, text);
    } else if (number == -4) {
        if (!context.new_window) return;
        if (JsonResult<NewTabRequest> request = read_new_tab_request(text))
            context.new_window->handler(std::move(*request));
    } else if (number == -5) {
        if (auto report = read_navigation_state(text); report && context.state_cell) {
            LatestValueCell<NavigationReport>::store_latest(context.state_cell, std::move(*report));
        }
    } else if (number == -6) {
        if (auto report = read_numeric_report(text); report && context.report_cell) {
            LatestValueCell<NumericReport>::store_latest(context.report_cell, *report);
        }
    } else if (number == -7) {
        on_blocked_loads(context, text);
    } else if (number == -8) {
        on_message(context, text);
    } else if (number == -9) {
        if (JsonResult<ContentRulesError> error = read_content_rules_error(text);
            error && context.on_content_rules_error) {
            context.on_content_rules_error(std::move(*error));
        }
    } else if (number == -10) {
        if (JsonResult<MediaReport> report = read_media_report(text)) {
            // With no handler the answer is a refusal. It is still sent, since the request is
            // identified by an id that expects one.
            const bool allow = context.on_media_request ? context.on_media_request(report->request) : false;
            webview_target_send(context.target, WebCommand{WebCommand::MediaAnswer{report->id, allow}});
        }
    } else if (number == -11) {
        webview_prompt_dispatch(context.prompts, text, context.target);
    } else if (number == -12) {
        webview_notice_dispatch(context.prompts, text);
    }
}

// The lambda owns the context for as long as the handler is attached. It is mutable because
// webview_page_event takes the context by non-const reference.
void webview_attach_page_events(NodeId node, WebEventContext context) {
    tree_attach_event_handler(node, [context = std::move(context)](const PieceEvent& event) mutable {
        if (const auto* named = std::get_if<PieceEvent::Named>(&event.value)) webview_page_event(context, *named);
    });
}

void webview_set_url(const BindingSignal<std::string>& binding, std::string url) {
    read_binding(binding)->set(std::move(url));
}

// The first caller for a key decides what is kept; later callers get a copy of that pair and their
// own host and url are not stored. The map belongs to the calling thread and its entries stay
// until the thread ends.
std::pair<ResourceRegistration, std::string> kept_host_get_or_insert(bool hosted, std::uint64_t keep_key,
                                                                     ResourceRegistration host, std::string url) {
    thread_local std::map<std::pair<bool, std::uint64_t>, std::pair<ResourceRegistration, std::string>> kept;
    auto [entry, added] = kept.try_emplace({hosted, keep_key}, std::move(host), std::move(url));
    return entry->second;
}

}  // namespace vuro::webview
