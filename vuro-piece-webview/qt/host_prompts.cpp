// Prompts and notices of the Qt host. The engine asks its questions
// synchronously (script dialogs, sign-in, file choice, a download's go-ahead),
// so each prompt is reported to the piece and answered inside a local event
// loop, as a modal dialog would be. The piece answers every report exactly
// once; a view torn down meanwhile ends its waits without an answer, and the
// page gets the not-accepted default.
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <deque>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include "host_page.hpp"
#include "host_state.hpp"

namespace vuro::webview::qt {

std::uint64_t next_prompt_id() {
    static std::uint64_t last = 0;
    return ++last;
}

std::optional<std::string> ask_prompt(VuroXamlHandle own_handle, std::uint64_t id, const std::string& report) {
    std::shared_ptr<WebViewCtx> view = share_view(own_handle);
    const VuroWebReportCallback callback = host_callbacks().prompt;
    if (!view || callback == nullptr || view->context == 0) return std::nullopt;

    QEventLoop loop;
    PromptWait wait{&loop, false, {}};
    view->prompts[id] = &wait;
    ++view->open_prompts;
    callback(view->context, report.c_str());
    if (!wait.answered && !view->torn_down) loop.exec();
    view->prompts.erase(id);
    if (--view->open_prompts == 0 && view->torn_down) finish_teardown(*view);
    if (!wait.answered) return std::nullopt;
    return std::move(wait.answer_json);
}

void abandon_prompts(WebViewCtx& view) {
    for (auto& [id, wait] : view.prompts) wait->loop->quit();
}

void send_notice(WebViewCtx& view, const std::string& notice) {
    if (const VuroWebReportCallback callback = host_callbacks().notice; callback && view.context != 0) {
        callback(view.context, notice.c_str());
    }
}

namespace {

// Accepted downloads still running, by the id of their prompt.
struct RunningDownload {
    QPointer<QWebEngineDownloadRequest> download;
    QPointer<QWebEngineProfile> profile;  // kept while the download runs
    VuroXamlHandle own = nullptr;
};

std::map<std::uint64_t, RunningDownload>& running_downloads() {
    static std::map<std::uint64_t, RunningDownload> table;
    return table;
}

// Progress and the end of an accepted download. A download goes on when the
// tab that asked for it closes, so its notices are sent without a view then
// (context 0): the piece finds the download by its id, not by its view.
void report_download_progress(QWebEngineDownloadRequest* download, QWebEngineProfile* profile, VuroXamlHandle own,
                              std::uint64_t id) {
    running_downloads()[id] = RunningDownload{download, profile, own};
    auto send = [download, own, id] {
        const VuroWebReportCallback callback = host_callbacks().notice;
        if (callback == nullptr) return;
        const WebViewCtx* view = find_view(own);
        QJsonObject notice{{"kind", "download"},
                           {"id", static_cast<qint64>(id)},
                           {"received", download->receivedBytes()},
                           {"total", download->totalBytes()}};
        switch (download->state()) {
            case QWebEngineDownloadRequest::DownloadCompleted:
                notice.insert("state", "done");
                notice.insert("path", QDir(download->downloadDirectory()).filePath(download->downloadFileName()));
                break;
            case QWebEngineDownloadRequest::DownloadCancelled:
                notice.insert("state", "failed");
                notice.insert("text", "canceled");
                break;
            case QWebEngineDownloadRequest::DownloadInterrupted:
                notice.insert("state", "failed");
                notice.insert("text", download->interruptReasonString());
                break;
            default: notice.insert("state", "running"); break;
        }
        const std::string text = QJsonDocument(notice).toJson(QJsonDocument::Compact).toStdString();
        callback(view == nullptr ? 0 : view->context, text.c_str());
        if (!download->isFinished()) return;
        const auto ended = running_downloads().find(id);
        if (ended == running_downloads().end()) return;
        const QPointer<QWebEngineProfile> profile = ended->second.profile;
        running_downloads().erase(ended);
        release_if_unused(profile);
    };
    // The engine tells of new bytes before it updates the size they came
    // with; held at its question, a download's first report after the answer
    // carries both, so the size is reported on its own change as well.
    QObject::connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, download, send);
    QObject::connect(download, &QWebEngineDownloadRequest::totalBytesChanged, download, send);
    QObject::connect(download, &QWebEngineDownloadRequest::stateChanged, download, send);
}

// The name a download is offered under. For an address that names no file
// (a data address) the engine makes one up from a stand-in of its own; the
// browser's stand-in for such a file is "download", the extension kept.
QString offered_name(const QWebEngineDownloadRequest& download) {
    static const QString engine_stand_in = QStringLiteral("qwe_download");
    QString name = download.suggestedFileName();
    if (name == engine_stand_in || name.startsWith(engine_stand_in + '.'))
        name.replace(0, engine_stand_in.size(), QStringLiteral("download"));
    return name;
}

// A download broken off that the server cannot resume is started again from
// its beginning by the engine, which then asks for its target anew: it is
// still the download the person answered, and goes on under that answer
// instead of asking again and leaving the first one running for good.
bool take_up_restarted_download(QWebEngineDownloadRequest* download, QWebEngineProfile* profile) {
    for (const auto& [id, running] : running_downloads()) {
        if (!running.download || running.profile.data() != profile || running.download->id() != download->id()) {
            continue;
        }
        const QPointer<QWebEngineDownloadRequest> before = running.download;
        const VuroXamlHandle own = running.own;
        download->setDownloadDirectory(before->downloadDirectory());
        download->setDownloadFileName(before->downloadFileName());
        if (before.data() != download) report_download_progress(download, profile, own, id);
        download->accept();
        return true;
    }
    return false;
}

// The main-frame addresses last blocked, newest last. A download asks its
// question right after its request was blocked, so a few suffice.
constexpr std::size_t kBlockedMainFramesKept = 64;
std::deque<std::pair<const QWebEngineProfile*, std::string>>& blocked_main_frames() {
    static std::deque<std::pair<const QWebEngineProfile*, std::string>> blocked;
    return blocked;
}

bool take_blocked_main_frame(const QWebEngineProfile* profile, const std::string& address) {
    return std::erase(blocked_main_frames(), std::pair(profile, address)) > 0;
}

constexpr int kPageReadWaitMs = 2000;

// The page a download came from, if it is still there. Qt 6.4 reads it
// through the engine's client of the frame that asked for the download,
// without checking that there is one: there is none once that frame went
// before the file's server answered (its tab closed, the tab gone on to
// another site, the frame removed by its page), and the read ends the
// process. So the read is made in a copy of the process, which hands the
// page back or ends in its stead; a download is asked for seldom enough
// for the copy's cost.
QWebEnginePage* page_of(const QWebEngineDownloadRequest& download) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return nullptr;
    // Without the fork handlers: the copy only reads memory and writes to the pipe.
    const pid_t copy = ::_Fork();
    if (copy == 0) {
        ::prctl(PR_SET_DUMPABLE, 0);  // its fault leaves no core file
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        ::sigaction(SIGSEGV, &plain, nullptr);
        ::sigaction(SIGBUS, &plain, nullptr);
        QWebEnginePage* page = download.page();
        ::_exit(::write(ends[1], &page, sizeof page) == sizeof page ? 0 : 1);
    }
    ::close(ends[1]);
    QWebEnginePage* page = nullptr;
    ssize_t got = -1;
    if (copy > 0) {
        // A copy that neither answers nor ends in that time is ended: the page counts as gone.
        pollfd answer{ends[0], POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&answer, 1, kPageReadWaitMs);
        } while (ready < 0 && errno == EINTR);
        if (ready > 0) {
            do {
                got = ::read(ends[0], &page, sizeof page);
            } while (got < 0 && errno == EINTR);
        } else {
            ::kill(copy, SIGKILL);
        }
        while (::waitpid(copy, nullptr, 0) < 0 && errno == EINTR) {}
    }
    ::close(ends[0]);
    return got == static_cast<ssize_t>(sizeof page) ? page : nullptr;
}

}  // namespace

void note_main_frame_filtered(const QWebEngineProfile* profile, const std::string& address, bool blocked) {
    auto& kept = blocked_main_frames();
    if (!blocked) {
        if (!kept.empty()) take_blocked_main_frame(profile, address);
        return;
    }
    if (std::ranges::find(kept, std::pair(profile, address)) != kept.end()) return;
    if (kept.size() == kBlockedMainFramesKept) kept.pop_front();
    kept.emplace_back(profile, address);
}

bool has_running_downloads(const QWebEngineProfile* profile) {
    return std::ranges::any_of(running_downloads(), [&](const auto& entry) {
        return entry.second.profile.data() == profile && entry.second.download;
    });
}

void watch_downloads(QWebEngineProfile* profile) {
    QObject::connect(
        profile, &QWebEngineProfile::downloadRequested, profile, [profile](QWebEngineDownloadRequest* download) {
            if (take_up_restarted_download(download, profile)) return;
            if (take_blocked_main_frame(profile, to_utf8(framework_url(download->url())))) {
                download->cancel();
                return;
            }
            WebViewCtx* view = find_view_of_page(page_of(*download));
            if (view == nullptr) {
                download->cancel();
                return;
            }
            // The view may be torn down while the prompt waits; only its handle is kept.
            const VuroXamlHandle own = view->own_handle;
            const std::uint64_t id = next_prompt_id();
            const QJsonObject report{{"kind", "download"},
                                     {"id", static_cast<qint64>(id)},
                                     {"url", framework_url(download->url())},
                                     {"name", offered_name(*download)},
                                     {"mime", download->mimeType()},
                                     {"size", download->totalBytes()}};
            const std::optional<std::string> answer =
                ask_prompt(own, id, QJsonDocument(report).toJson(QJsonDocument::Compact).toStdString());
            const QJsonObject reply =
                answer ? QJsonDocument::fromJson(QByteArray::fromStdString(*answer)).object() : QJsonObject();
            const QJsonArray paths = reply.value("paths").toArray();
            const QFileInfo target(paths.isEmpty() ? QString() : paths.first().toString());
            if (!reply.value("ok").toBool() || !target.isAbsolute() || target.fileName().isEmpty()) {
                download->cancel();
                return;
            }
            download->setDownloadDirectory(target.absolutePath());
            download->setDownloadFileName(target.fileName());
            report_download_progress(download, profile, own, id);
            download->accept();
        });
}

}  // namespace vuro::webview::qt

extern "C" void vuro_webview_xaml_cancel_download(uint64_t prompt_id) {
    using namespace vuro::webview::qt;
    const auto found = running_downloads().find(prompt_id);
    if (found == running_downloads().end()) return;
    // Copied out: cancelling reports at once, which ends the entry.
    const QPointer<QWebEngineDownloadRequest> download = found->second.download;
    if (download && !download->isFinished()) download->cancel();
}

extern "C" void vuro_webview_xaml_answer_prompt(VuroXamlHandle handle, uint64_t prompt_id, const char* answer_json) {
    using namespace vuro::webview::qt;
    WebViewCtx* view = find_view(handle);
    if (view == nullptr) return;
    auto open = view->prompts.find(prompt_id);
    if (open == view->prompts.end() || open->second->answered) return;
    open->second->answered = true;
    open->second->answer_json = answer_json == nullptr ? "" : answer_json;
    open->second->loop->quit();
}
