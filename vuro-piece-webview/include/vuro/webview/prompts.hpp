// Page prompts (script dialogs, sign-in, file choice, downloads) and notices
// (failed loads, a renderer gone, Ctrl+wheel zoom notches) as the
// application sees them. Every prompt report that reads gets exactly one
// answer: the handler's, the piece's own default handling, or, when a
// responder is dropped unanswered, "not accepted". Answers go back to the
// view the report came from as command 14; an unavailable view gets none.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/webview/command_target.hpp"
#include "vuro/webview/prompt_formats.hpp"

namespace vuro::webview {

struct PromptAnswer {
    bool ok = false;
    std::optional<std::string> text;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::vector<std::string> paths;
    std::optional<std::string> name;
};

// {"ok":..,"text":..,"user":..,"password":..,"paths":[..],"name":..}, absent members left out.
std::string write_prompt_answer(const PromptAnswer& answer);

// The one answer of one report; answering consumes it.
class PromptResponder {
public:
    using Send = OnceFn<void(std::uint64_t, PromptAnswer)>;
    // `page`: the web view's node the prompt came from, when it came from one.
    PromptResponder(std::uint64_t id, Send send, NodeId page = {}) : id_(id), page_(page), send_(std::move(send)) {}
    PromptResponder(PromptResponder&& other) noexcept
        : id_(other.id_), page_(other.page_), send_(std::exchange(other.send_, std::nullopt)) {}
    PromptResponder& operator=(PromptResponder&&) = delete;
    ~PromptResponder();  // unanswered: not accepted

    void respond(PromptAnswer answer) &&;
    void accept() &&;
    void accept_text(std::string text) &&;
    void dismiss() &&;
    std::uint64_t id() const { return id_; }
    NodeId page() const { return page_; }

private:
    std::uint64_t id_;
    NodeId page_;
    std::optional<Send> send_;
};

struct DialogRequest {
    std::string message;
    std::string default_text;
    std::string url;
    DialogKind kind = DialogKind::Alert;
};
struct AuthRequest {
    std::string host;
    std::string realm;
    std::uint32_t failures = 0;
    bool proxy = false;
};
struct DownloadRequest {
    std::optional<std::uint64_t> size;
    std::string url;
    std::string name;  // cleaned, "download" when nothing is left
    std::string mime;
    std::uint64_t id = 0;
};

struct PromptHandlers {
    SharedFn<void(DialogRequest, PromptResponder)> on_dialog;
    SharedFn<void(AuthRequest, PromptResponder)> on_auth;
    SharedFn<void(DownloadRequest, PromptResponder)> on_download;
    SharedFn<void(LoadError)> on_load_error;
    SharedFn<void(bool crashed)> on_renderer_gone;
    // Whole wheel notches with Ctrl held, forward positive; never zero.
    SharedFn<void(std::int64_t steps)> on_zoom_steps;
};

void webview_prompt_dispatch(const PromptHandlers& handlers, std::string_view report, const WebCommandTarget& target);
void webview_notice_dispatch(const PromptHandlers& handlers, std::string_view notice);

// The framework's own dialog for a script dialog, titled by the page's host.
// It closes, unanswered, when its page goes.
void webview_default_dialog(DialogRequest request, PromptResponder responder);
// Closes, on the next turn, the dialogs and file choices still open for
// the page: its web view's node is gone.
void webview_prompt_dialogs_end_for_node(NodeId node);
// Keeps a task of the application's that asks the user on the page's
// behalf (a download's question), so that it ends, on the next turn, when
// the page's node goes: the engine has given up what it asked about.
void webview_prompt_keep_question_task(NodeId page, std::uint64_t task);
void webview_prompt_questions_end_for_node(NodeId node);
// The host of an address without its port; empty when there is none.
std::string webview_page_host(std::string_view url);
// The file types a page accepts as picker extensions; empty (no filter) when
// any piece is unknown.
std::vector<std::string> accept_filter_extensions(std::span<const std::string> accept);

}  // namespace vuro::webview
