// Prompt reports (page event -11) and notices (page event -12) as a web view
// host writes them: tagged unions whose "kind" member names the variant, in
// object form (fields by name, the tag anywhere) or array form (the tag
// first, then the fields by position).
//
// Reading is strict and all or nothing: a rejected document gives an error
// and no record; consumers drop it without answering or logging.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vuro/base/json_error.hpp"

namespace vuro::webview {

enum class DialogKind : std::uint8_t { Alert, Confirm, Prompt };

enum class LoadErrorKind : std::uint8_t {
    Offline,
    HostNotFound,
    Timeout,
    Connection,
    Certificate,
    Secure,
    Unsupported,
    Other,
};

struct Dialog {
    std::uint64_t id = 0;
    DialogKind dialog = DialogKind::Alert;
    std::string message;
    std::string default_text;
    std::string url;
    friend bool operator==(const Dialog&, const Dialog&) = default;
};

struct Auth {
    std::uint64_t id = 0;
    std::string host;
    std::string realm;
    bool proxy = false;
    std::uint32_t failures = 0;
    friend bool operator==(const Auth&, const Auth&) = default;
};

struct Files {
    std::uint64_t id = 0;
    std::vector<std::string> accept;
    bool multiple = false;
    friend bool operator==(const Files&, const Files&) = default;
};

struct Download {
    std::uint64_t id = 0;
    std::string url;
    std::string name;
    std::string mime;
    std::int64_t size = -1;  // negative: unknown
    friend bool operator==(const Download&, const Download&) = default;
};

using PromptReport = std::variant<Dialog, Auth, Files, Download>;

struct LoadError {
    std::string url;
    LoadErrorKind error = LoadErrorKind::Other;
    std::int64_t code = 0;
    std::string text;
    friend bool operator==(const LoadError&, const LoadError&) = default;
};

struct RendererGone {
    bool crashed = false;
    friend bool operator==(const RendererGone&, const RendererGone&) = default;
};

// How far an accepted download got; `id` is its prompt's id.
enum class DownloadPhase : std::uint8_t { Running, Done, Failed };
struct DownloadNotice {
    std::uint64_t id = 0;
    DownloadPhase phase = DownloadPhase::Running;
    std::uint64_t received = 0;
    std::int64_t total = -1;  // negative: unknown
    std::string path;         // where a finished download is
    std::string text;         // why a download failed
    friend bool operator==(const DownloadNotice&, const DownloadNotice&) = default;
};

// Ctrl+wheel over the page, in whole notches (forward is positive); the
// engine does not zoom on it, so whoever owns the view's zoom steps it.
struct ZoomSteps {
    std::int64_t steps = 0;
    friend bool operator==(const ZoomSteps&, const ZoomSteps&) = default;
};

using Notice = std::variant<LoadError, RendererGone, DownloadNotice, ZoomSteps>;

JsonResult<PromptReport> read_prompt_report(std::string_view text);
JsonResult<Notice> read_notice(std::string_view text);

}  // namespace vuro::webview
