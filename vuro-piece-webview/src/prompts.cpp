/*
 * Answers the questions a page asks, such as dialogs, logins, file choices and downloads, and
 * passes its notices to handlers. webview_prompt_dispatch parses a report and wraps its id in a
 * PromptResponder, which goes either to the application's handler or to a built-in dialog running
 * as a task. The responder sends one answer; if it is destroyed unused, it answers like a
 * dismissal, so the page is not left waiting. Running tasks are listed by page node in per-thread
 * maps, which lets a page that goes away cancel what it left open.
 */
#include "vuro/webview/prompts.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "vuro/base/ascii.hpp"
#include "vuro/base/json_write.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/base/text.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/presentation.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/url/url.hpp"
#include "vuro/webview/download_targets.hpp"

namespace vuro::webview {

namespace {

// Names are lower case and matched whole, wildcard included, because accept_filter_extensions
// lowers its input and compares for equality.
struct MimeExtensions {
    std::string_view mime;
    std::vector<std::string_view> extensions;
};

const std::vector<MimeExtensions>& mime_table() {
    // Built on first use and shared from then on, so views and iterators into it stay valid.
    static const std::vector<MimeExtensions> table = {
        {"image/*", {"png", "jpg", "jpeg", "gif", "webp", "heic", "bmp", "svg"}},
        {"video/*", {"mp4", "mov", "m4v", "webm", "mkv", "3gp"}},
        {"audio/*", {"mp3", "m4a", "aac", "wav", "ogg", "flac", "opus"}},
        {"image/png", {"png"}},
        {"image/jpeg", {"jpg", "jpeg"}},
        {"image/gif", {"gif"}},
        {"image/webp", {"webp"}},
        {"application/pdf", {"pdf"}},
        {"text/plain", {"txt"}},
        {"text/csv", {"csv"}},
        {"application/json", {"json"}},
        {"application/zip", {"zip"}},
    };
    return table;
}

// Stored in lower case without the dot, the form accept_filter_extensions compares. The size must
// equal the number of entries: a larger one would leave empty names at the end, and a lone "."
// would then count as known.
constexpr std::array<std::string_view, 37> kKnownExtensions = {
    "png", "jpg",  "jpeg", "gif",  "webp", "heic", "bmp",  "svg",  "mp4", "mov", "m4v",  "webm", "mkv",
    "3gp", "mp3",  "m4a",  "aac",  "wav",  "ogg",  "flac", "opus", "pdf", "txt", "csv",  "json", "zip",
    "doc", "docx", "xls",  "xlsx", "ppt",  "pptx", "html", "xml",  "md",  "rtf", "epub",
};

// Writes a comma first, so it may only follow an earlier member; "ok" plays that part in
// write_prompt_answer. An absent value writes nothing, while an empty string is written as one.
// The name is not escaped, so it must be a plain literal.
void append_member(std::string& out, std::string_view name, const std::optional<std::string>& value) {
    if (!value) return;
    out += ",\"";
    out += name;
    out += "\":";
    json_append_string(out, *value);
}

// The target is captured by copy because the answer may come long after the dispatch that made
// this responder has returned. An unavailable target has no prompt to answer, so nothing is sent.
PromptResponder responder_for(std::uint64_t id, const WebCommandTarget& target) {
    return PromptResponder(
        id,
        [target](std::uint64_t prompt_id, PromptAnswer answer) {
            if (target.unavailable) return;
            webview_target_send(target, WebCommand{WebCommand::PromptAnswer{prompt_id, write_prompt_answer(answer)}});
        },
        target.node);
}

// The tasks that show a page's dialogs, by the page's node. Its dialog is
// window-modal, so one left open for a tab that closed under it (as menu
// keys do) kept the window's keyboard for a page that no longer was.
using PageTasks = std::unordered_map<NodeId, std::vector<std::uint64_t>>;
// The map is per thread, so tasks must be kept and ended on the same thread to be found again.
PageTasks& page_dialog_tasks() {
    thread_local PageTasks tasks;
    return tasks;
}

// The application's questions for a page, by the page's node; unlike its
// dialogs they stay up while the page is out of sight, until it goes.
PageTasks& page_question_tasks() {
    thread_local PageTasks tasks;
    return tasks;
}

void keep_page_task(PageTasks& kept, NodeId page, std::uint64_t task) {
    // Without a page there is no end to wait for, and 0 stands for no task.
    if (page.is_null() || task == 0) return;
    std::vector<std::uint64_t>& tasks = kept[page];
    // Finished tasks are dropped on each addition, which keeps the list of a long-lived page from
    // growing with every dialog.
    std::erase_if(tasks, [](std::uint64_t id) { return app_task_is_finished(id); });
    tasks.push_back(task);
}

void keep_page_dialog_task(NodeId page, std::uint64_t task) { keep_page_task(page_dialog_tasks(), page, task); }

void end_page_tasks(PageTasks& kept, NodeId node) {
    const auto found = kept.find(node);
    if (found == kept.end()) return;
    // The list leaves the map before anything is cancelled, so a second call for the node finds
    // nothing, and a task kept later starts a new list.
    std::vector<std::uint64_t> tasks = std::move(found->second);
    kept.erase(found);
    // A cancelled task drops its request, which closes the dialog. That
    // runs the native layer and the page's answer, so it waits for the
    // next turn instead of running inside the disposal that ends the page:
    // the window's own teardown would have run them between its tabs.
    post_main([tasks = std::move(tasks)] {
        for (const std::uint64_t task : tasks) app_task_cancel(task);
    });
}

// Shows the dialog, waits, and translates the answer by kind. If the coroutine is destroyed while
// waiting, the responder it owns is destroyed too and answers like a dismissal.
Task<void> page_dialog_task(PresentSpec spec, DialogKind kind, PromptResponder responder) {
    const PresentAnswer answer = co_await app_present_request_new(std::move(spec));
    switch (kind) {
        // An alert offers no choice, so closing it in any way counts as accepted.
        case DialogKind::Alert: std::move(responder).accept(); break;
        case DialogKind::Confirm: {
            const auto* button = std::get_if<PresentAnswer::Button>(&answer.value);
            // The index is the button's position in the list built by webview_default_dialog,
            // where Cancel is 0 and OK is 1. Reordering those buttons would swap the meaning here.
            if (button != nullptr && button->index == 1)
                std::move(responder).accept();
            else
                std::move(responder).dismiss();
            break;
        }
        case DialogKind::Prompt:
            if (const auto* text = std::get_if<PresentAnswer::Text>(&answer.value))
                std::move(responder).accept_text(text->text);
            else
                std::move(responder).dismiss();
            break;
    }
}

Task<void> file_choice_task(PresentSpec spec, PromptResponder responder) {
    const PresentAnswer answer = co_await app_present_request_new(std::move(spec));
    const auto* chosen = std::get_if<PresentAnswer::Paths>(&answer.value);
    // Closing the picker and choosing nothing are the same to the page: both are dismissed, so an
    // accepted answer from here has at least one path.
    if (chosen == nullptr || chosen->paths.empty()) {
        std::move(responder).dismiss();
        co_return;
    }
    PromptAnswer reply;
    reply.ok = true;
    reply.paths = chosen->paths;
    std::move(responder).respond(std::move(reply));
}

// The separator is added only once there is output, so "a" and "b" give "a, b", and an empty first
// text adds no leading separator.
std::string join(std::span<const std::string> texts, std::string_view separator) {
    std::string out;
    for (const std::string& text : texts) {
        if (!out.empty()) out += separator;
        out += text;
    }
    return out;
}

// File requests go straight to the system picker, with no application handler in between.
void choose_files(const Files& files, PromptResponder responder) {
    PresentSpec::FileOpen picker;
    picker.title = l10n_framework_text("vuro_open");
    picker.multiple = files.multiple;
    std::vector<std::string> extensions = accept_filter_extensions(files.accept);
    // An empty list means the accept texts gave no usable restriction, so no filter is added.
    // Otherwise the label shows those texts as the page wrote them.
    if (!extensions.empty()) picker.filters.push_back(FileFilter{join(files.accept, ", "), std::move(extensions)});
    // Read before the responder is moved into the task; afterwards it could no longer be asked for
    // its page.
    const NodeId page = responder.page();
    keep_page_dialog_task(page,
                          app_spawn_local(file_choice_task(PresentSpec{std::move(picker)}, std::move(responder))));
}

}  // namespace

// "ok" is written first and in every answer, which is what allows each later member to begin with
// a comma. An accepted text "hi" becomes {"ok":true,"text":"hi"}; an empty path list is left out
// entirely.
std::string write_prompt_answer(const PromptAnswer& answer) {
    std::string out = answer.ok ? "{\"ok\":true" : "{\"ok\":false";
    append_member(out, "text", answer.text);
    append_member(out, "user", answer.user);
    append_member(out, "password", answer.password);
    if (!answer.paths.empty()) {
        out += ",\"paths\":[";
        for (std::size_t i = 0; i < answer.paths.size(); ++i) {
            if (i > 0) out += ',';
            json_append_string(out, answer.paths[i]);
        }
        out += ']';
    }
    append_member(out, "name", answer.name);
    out += '}';
    return out;
}

// A responder dropped without an answer sends the default one, the same as dismiss. The callback
// is taken out of send_ before it is called, so the responder cannot answer again through it.
PromptResponder::~PromptResponder() {
    if (send_) std::exchange(send_, std::nullopt).value()(id_, PromptAnswer{});
}

// Leaves send_ empty, so the destructor stays silent afterwards and a second respond does nothing.
void PromptResponder::respond(PromptAnswer answer) && {
    if (send_) std::exchange(send_, std::nullopt).value()(id_, std::move(answer));
}

void PromptResponder::accept() && {
    PromptAnswer answer;
    answer.ok = true;
    std::move(*this).respond(std::move(answer));
}

void PromptResponder::accept_text(std::string text) && {
    PromptAnswer answer;
    answer.ok = true;
    answer.text = std::move(text);
    std::move(*this).respond(std::move(answer));
}

// Sends the default answer at once, where dropping the responder would send it only on
// destruction.
void PromptResponder::dismiss() && { std::move(*this).respond(PromptAnswer{}); }

void webview_prompt_dispatch(const PromptHandlers& handlers, std::string_view report, const WebCommandTarget& target) {
    JsonResult<PromptReport> read = read_prompt_report(report);
    // A report that cannot be read has no id to answer, so it ends here.
    if (!read) return;
    std::visit(Overloaded{
                   [&](Dialog& dialog) {
                       // The responder is made before anything else in each branch, so from then
                       // on every way out leads to an answer.
                       PromptResponder responder = responder_for(dialog.id, target);
                       DialogRequest request{std::move(dialog.message), std::move(dialog.default_text),
                                             std::move(dialog.url), dialog.dialog};
                       if (handlers.on_dialog)
                           handlers.on_dialog(std::move(request), std::move(responder));
                       else
                           webview_default_dialog(std::move(request), std::move(responder));
                   },
                   [&](Auth& auth) {
                       PromptResponder responder = responder_for(auth.id, target);
                       // With no handler there is nobody to supply credentials, so the request is
                       // dismissed rather than left open.
                       if (!handlers.on_auth) return std::move(responder).dismiss();
                       handlers.on_auth(
                           AuthRequest{std::move(auth.host), std::move(auth.realm), auth.failures, auth.proxy},
                           std::move(responder));
                   },
                   [&](Files& files) { choose_files(files, responder_for(files.id, target)); },
                   [&](Download& download) {
                       PromptResponder responder = responder_for(download.id, target);
                       if (!handlers.on_download) return std::move(responder).dismiss();
                       DownloadRequest request;
                       // A negative size leaves the field at its default, since casting -1 to an
                       // unsigned type would give an enormous number.
                       if (download.size >= 0) request.size = static_cast<std::uint64_t>(download.size);
                       request.url = std::move(download.url);
                       // The name comes from the page, so it goes through webview_clean_file_name
                       // before a handler sees it.
                       request.name = webview_clean_file_name(download.name, "download");
                       request.mime = std::move(download.mime);
                       request.id = download.id;
                       handlers.on_download(std::move(request), std::move(responder));
                   },
               },
               *read);
}

// Notices expect no answer, so no responder is made, and one without a matching handler is simply
// dropped. Zero zoom steps change nothing and are not reported.
void webview_notice_dispatch(const PromptHandlers& handlers, std::string_view notice) {
    JsonResult<Notice> read = read_notice(notice);
    if (!read) return;
    if (auto* gone = std::get_if<RendererGone>(&*read)) {
        if (handlers.on_renderer_gone) handlers.on_renderer_gone(gone->crashed);
    } else if (auto* error = std::get_if<LoadError>(&*read); error && handlers.on_load_error) {
        handlers.on_load_error(std::move(*error));
    } else if (auto* zoom = std::get_if<ZoomSteps>(&*read); zoom && zoom->steps != 0 && handlers.on_zoom_steps) {
        handlers.on_zoom_steps(zoom->steps);
    }
}

void webview_default_dialog(DialogRequest request, PromptResponder responder) {
    const std::string host = webview_page_host(request.url);
    // The host as title shows which page is asking. With a host, a message "Saved" becomes the
    // detail text; without one, "Saved" is itself the title and there is no detail. The message is
    // copied, not moved, because the next step may need it again.
    std::string title = host.empty() ? request.message : host;
    std::optional<std::string> detail;
    if (!host.empty()) detail = request.message;
    PresentSpec spec;
    switch (request.kind) {
        case DialogKind::Alert:
            // A button of its own to close it: without one, only Escape or a
            // window manager's close box could.
            spec.value = PresentSpec::Dialog{
                std::move(title), {PresentButton{l10n_framework_text("vuro_ok"), 0}}, std::move(detail)};
            break;
        case DialogKind::Confirm:
            // Cancelling button first, so position 1 is the confirming one.
            spec.value = PresentSpec::Dialog{std::move(title),
                                             {PresentButton{l10n_framework_text("vuro_cancel"), 1},
                                              PresentButton{l10n_framework_text("vuro_ok"), 0}},
                                             std::move(detail)};
            break;
        case DialogKind::Prompt:
            spec.value = PresentSpec::Prompt{std::move(title),
                                             std::move(detail),
                                             std::move(request.default_text),
                                             "",
                                             l10n_framework_text("vuro_ok"),
                                             l10n_framework_text("vuro_cancel")};
            break;
    }
    // As in choose_files, the page has to be read while this function still owns the responder.
    const NodeId page = responder.page();
    keep_page_dialog_task(page, app_spawn_local(page_dialog_task(std::move(spec), request.kind, std::move(responder))));
}

// A question asked without a page is not listed, so no page's end will cancel it.
void webview_prompt_keep_question_task(NodeId page, std::uint64_t task) {
    if (page.is_none()) return;
    keep_page_task(page_question_tasks(), page, task);
}

// Questions and dialogs have separate maps so that a page going out of sight can end its dialogs
// and leave its questions open.
void webview_prompt_questions_end_for_node(NodeId node) { end_page_tasks(page_question_tasks(), node); }

void webview_prompt_dialogs_end_for_node(NodeId node) { end_page_tasks(page_dialog_tasks(), node); }

// Gives an empty string for text that does not parse, which webview_default_dialog takes as having
// no host to show.
std::string webview_page_host(std::string_view url) {
    const auto parsed = url::Url::parse(utf8_lossy(url));
    if (!parsed) return {};
    return std::string(parsed->hostname());
}

// Turns a page's accept texts into file extensions for the picker, where an empty result means no
// filter. The text "image/png,.PDF" is split at the comma and lowered, giving png from the table
// and pdf from the known list. One unrecognised piece, as in ".png,.xyz", empties the whole
// result, because a partial filter would hide files the page does accept.
std::vector<std::string> accept_filter_extensions(std::span<const std::string> accept) {
    std::vector<std::string> out;
    auto add = [&](std::string_view extension) {
        if (std::ranges::find(out, extension) == out.end()) out.emplace_back(extension);
    };
    bool any = false;
    for (const std::string& text : accept) {
        std::string_view rest = text;
        while (true) {
            const std::size_t comma = rest.find(',');
            // With no comma, substr up to npos takes all that is left, so the last piece needs no
            // separate handling.
            const std::string piece = ascii_lower(trim_white_space(rest.substr(0, comma)));
            // Blank pieces, as between two commas, are skipped and do not count as unrecognised.
            if (!piece.empty()) {
                any = true;
                if (piece.starts_with('.')) {
                    const std::string_view extension = std::string_view(piece).substr(1);
                    if (std::ranges::find(kKnownExtensions, extension) == kKnownExtensions.end()) return {};
                    add(extension);
                } else {
                    auto known = std::ranges::find(mime_table(), std::string_view(piece), &MimeExtensions::mime);
                    if (known == mime_table().end()) return {};
                    for (std::string_view extension : known->extensions) add(extension);
                }
            }
            if (comma == std::string_view::npos) break;
            rest = rest.substr(comma + 1);
        }
    }
    if (!any) return {};
    return out;
}

}  // namespace vuro::webview
