// Prompts and notices of the Qt host. The engine asks its questions
// synchronously (script dialogs, sign-in, file choice), so each such prompt
// is reported to the piece and answered inside a local event loop, as a
// modal dialog would be; a download's go-ahead is asked without one (see
// TrackedDownload), and so is the sign-in of a page's own load that can be
// made again (see host_sign_in.cpp). The piece answers every report exactly
// once; a view torn down meanwhile ends its waits without an answer, and
// the page gets the not-accepted default. While a script dialog or any
// other sign-in waits there, the engine runs no work of any page (none
// loads, none runs its scripts), and Qt 6.4's widgets take those answers
// only inside the call that asks; the file choice waits without holding
// the other pages.
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <system_error>

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include "download_move.hpp"
#include "host_page.hpp"
#include "host_state.hpp"
#include "vuro/spec/app_dirs.hpp"

namespace vuro::webview::qt {

std::uint64_t next_prompt_id() {
    static std::uint64_t last = 0;
    return ++last;
}

namespace {

// Reports the prompt and, with a loop, waits in it for the answer.
std::optional<std::string> report_and_wait(VuroXamlHandle own_handle, std::uint64_t id, const std::string& report,
                                           QEventLoop* loop, bool& reported) {
    std::shared_ptr<WebViewCtx> view = share_view(own_handle);
    const VuroWebReportCallback callback = host_callbacks().prompt;
    reported = view && callback != nullptr && view->context != 0;
    if (!reported) return std::nullopt;
    PromptWait wait{loop, false, {}};
    view->prompts[id] = &wait;
    ++view->open_prompts;
    callback(view->context, report.c_str());
    if (loop != nullptr && !wait.answered && !view->torn_down) loop->exec();
    view->prompts.erase(id);
    if (--view->open_prompts == 0 && view->torn_down) finish_teardown(*view);
    if (!wait.answered) return std::nullopt;
    return std::move(wait.answer_json);
}

}  // namespace

std::optional<std::string> ask_prompt(VuroXamlHandle own_handle, std::uint64_t id, const std::string& report) {
    QEventLoop loop;
    bool reported = false;
    return report_and_wait(own_handle, id, report, &loop, reported);
}

std::optional<std::string> report_prompt(VuroXamlHandle own_handle, std::uint64_t id, const std::string& report,
                                         bool& reported) {
    return report_and_wait(own_handle, id, report, nullptr, reported);
}

void abandon_prompts(WebViewCtx& view) {
    for (auto& [id, wait] : view.prompts)
        if (wait->loop != nullptr) wait->loop->quit();
}

void send_notice(WebViewCtx& view, const std::string& notice) {
    if (const VuroWebReportCallback callback = host_callbacks().notice; callback && view.context != 0) {
        callback(view.context, notice.c_str());
    }
}

namespace {

namespace fs = std::filesystem;

// Downloads the engine handed over, by the id of their prompt, until they
// end. The engine takes a download's answer only inside its call that asks,
// and a wait for the person there would hold every page of the program
// still (loads, scripts, drawing) until they answered. So a download is
// accepted at once into a file of a private folder of the program's and
// paused while its question waits; saved, it goes on and is moved to its
// target once whole; declined, it is cancelled and what came of it removed.
// A target on another file system takes a copy, which the download waits
// for, still running, until the file is whole there.
struct TrackedDownload {
    QPointer<QWebEngineDownloadRequest> download;
    QPointer<QWebEngineProfile> profile;  // kept while the download runs
    VuroXamlHandle own = nullptr;
    fs::path held;                   // where the engine writes it
    fs::path target;                 // where the answer put it; empty while its question waits
    Fd target_partial;               // on another file system: the partial file the copy fills, made at the answer
    std::shared_ptr<CopyMove> copy;  // the copy to the target under way, once the engine is done
    qint64 received = 0;             // what the engine took in all, once done
    qint64 total = -1;
    bool answered() const { return !target.empty(); }
};

std::map<std::uint64_t, TrackedDownload>& tracked_downloads() {
    static std::map<std::uint64_t, TrackedDownload> table;
    return table;
}

// The engine writes a download under its name with this suffix until it is whole.
constexpr char kPartialSuffix[] = ".download";

fs::path partial_of(const fs::path& path) { return fs::path(path) += kPartialSuffix; }

void remove_held_files(const TrackedDownload& entry) {
    std::error_code ignored;
    fs::remove(entry.held, ignored);
    fs::remove(partial_of(entry.held), ignored);
    if (entry.answered()) fs::remove(partial_of(entry.target), ignored);
}

// Held files are named "<process id>-<prompt id>"; those of a run that ended
// while a question waited (killed, say) go when a later run holds its first.
void remove_left_by_ended_runs(const fs::path& folder) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const pid_t owner = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
        if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH) fs::remove(entry.path(), error);
    }
}

// Beside the profiles' folders, under a name of its own; made again should
// it have gone meanwhile.
std::optional<fs::path> held_downloads_folder() {
    const std::optional<fs::path> data = vuro::spec_local_data_dir();
    if (!data) return std::nullopt;
    const fs::path held = *data / "webview" / ".held-downloads";
    if (!vuro::spec_ensure_private_dir(held)) return std::nullopt;
    ::chmod(held.c_str(), 0700);
    static const bool cleaned = (remove_left_by_ended_runs(held), true);
    (void)cleaned;
    return held;
}

bool on_one_file_system(const fs::path& file, const fs::path& other_folder) {
    struct stat first {};
    struct stat second {};
    return ::stat(file.parent_path().c_str(), &first) == 0 && ::stat(other_folder.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev;
}

// Completed or cancelled, read from the state the engine reports, which it
// changes before it marks the download finished; broken off, once the engine
// gives up on taking it up again.
bool has_ended(const QWebEngineDownloadRequest& download) {
    return download.state() == QWebEngineDownloadRequest::DownloadCompleted ||
           download.state() == QWebEngineDownloadRequest::DownloadCancelled || download.isFinished();
}

QJsonObject progress_notice(std::uint64_t id, qint64 received, qint64 total) {
    return QJsonObject{{"kind", "download"},
                       {"id", static_cast<qint64>(id)},
                       {"received", received},
                       {"total", total},
                       {"state", "running"}};
}

// A download goes on when the tab that asked for it closes, so its notices
// are sent without a view then (context 0): the piece finds the download by
// its id, not by its view.
void send_download_notice(VuroXamlHandle own, const QJsonObject& notice) {
    const WebViewCtx* view = find_view(own);
    const std::string text = QJsonDocument(notice).toJson(QJsonDocument::Compact).toStdString();
    if (const VuroWebReportCallback callback = host_callbacks().notice)
        callback(view == nullptr ? 0 : view->context, text.c_str());
}

// Ends a download whose file went to its target, or failed to: the piece
// hears of the end, and nothing held of it is left.
void end_download(std::map<std::uint64_t, TrackedDownload>::iterator found, QJsonObject notice) {
    const TrackedDownload ended = std::move(found->second);
    tracked_downloads().erase(found);
    remove_held_files(ended);
    send_download_notice(ended.own, notice);
    release_if_unused(ended.profile);
}

void mark_moved(QJsonObject& notice, const TrackedDownload& entry, const std::error_code& error) {
    if (!error) {
        notice.insert("state", "done");
        notice.insert("path", QString::fromStdString(entry.target.string()));
        return;
    }
    notice.insert("state", "failed");
    notice.insert("text", error == std::errc::operation_canceled ? QStringLiteral("canceled")
                                                                 : QString::fromStdString(error.message()));
}

void end_copied_download(std::uint64_t id, std::error_code error) {
    const auto found = tracked_downloads().find(id);
    if (found == tracked_downloads().end()) return;
    QJsonObject notice = progress_notice(id, found->second.received, found->second.total);
    mark_moved(notice, found->second, error);
    end_download(found, std::move(notice));
}

// The engine is done with a download: its whole file goes to its target, at
// once on one file system, else by a copy that ends the download later.
void move_to_target(std::map<std::uint64_t, TrackedDownload>::iterator found) {
    TrackedDownload& entry = found->second;
    entry.received = entry.download->receivedBytes();
    entry.total = entry.download->totalBytes();
    QJsonObject notice = progress_notice(found->first, entry.received, entry.total);
    const std::error_code renamed = rename_no_replace(entry.held, entry.target);
    if (renamed != std::errc::cross_device_link) {
        mark_moved(notice, entry, renamed);
        end_download(found, std::move(notice));
        return;
    }
    const std::uint64_t id = found->first;
    entry.copy = start_copy_move(entry.held, std::move(entry.target_partial), partial_of(entry.target), entry.target,
                                 [id](std::error_code error) { end_copied_download(id, error); });
}

// Tells the piece of a download's progress or end, once its question was answered.
void report_download(std::uint64_t id, const QWebEngineDownloadRequest* from) {
    const auto found = tracked_downloads().find(id);
    if (found == tracked_downloads().end() || found->second.download != from || !found->second.answered() ||
        found->second.copy)
        return;
    QWebEngineDownloadRequest* download = found->second.download;
    const TrackedDownload& entry = found->second;
    QJsonObject notice = progress_notice(id, download->receivedBytes(), download->totalBytes());
    switch (download->state()) {
        case QWebEngineDownloadRequest::DownloadCompleted: move_to_target(found); return;
        case QWebEngineDownloadRequest::DownloadCancelled:
            notice.insert("state", "failed");
            notice.insert("text", "canceled");
            break;
        case QWebEngineDownloadRequest::DownloadInterrupted:
            notice.insert("state", "failed");
            notice.insert("text", download->interruptReasonString());
            break;
        default: break;
    }
    if (has_ended(*download)) {
        end_download(found, std::move(notice));
        return;
    }
    send_download_notice(entry.own, notice);
}

// The engine tells of new bytes before it updates the size they came
// with; held at its question, a download's first report after the answer
// carries both, so the size is reported on its own change as well.
void watch_progress(QWebEngineDownloadRequest* download, std::uint64_t id) {
    auto report = [download, id] { report_download(id, download); };
    QObject::connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, download, report);
    QObject::connect(download, &QWebEngineDownloadRequest::totalBytesChanged, download, report);
    QObject::connect(download, &QWebEngineDownloadRequest::stateChanged, download, report);
    QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, download, report);
}

// Cancels a download whose question goes unanswered and removes what came of it.
void drop_download(std::map<std::uint64_t, TrackedDownload>::iterator found) {
    const TrackedDownload dropped = std::move(found->second);
    tracked_downloads().erase(found);
    if (dropped.download && !has_ended(*dropped.download)) dropped.download->cancel();
    remove_held_files(dropped);
    release_if_unused(dropped.profile);
}

// The target a download's answer saves it to, if it saves it.
std::optional<fs::path> saved_target(std::string_view answer) {
    const QJsonObject reply = QJsonDocument::fromJson(QByteArray(answer.data(), qsizetype(answer.size()))).object();
    const QJsonArray paths = reply.value("paths").toArray();
    const QFileInfo target(paths.isEmpty() ? QString() : paths.first().toString());
    if (!reply.value("ok").toBool() || !target.isAbsolute() || target.fileName().isEmpty()) return std::nullopt;
    return fs::path(target.absoluteFilePath().toStdString());
}

bool answer_download(const WebViewCtx& view, std::uint64_t id, std::string_view answer) {
    const auto found = tracked_downloads().find(id);
    if (found == tracked_downloads().end() || found->second.answered() || found->second.own != view.own_handle)
        return false;
    const std::optional<fs::path> target = saved_target(answer);
    if (!target) {
        drop_download(found);
        return true;
    }
    found->second.target = *target;
    // Until it is whole, it shows in its target's folder under a name that
    // does not look finished, as one written there would, and holds its
    // name there against other programs' downloads: the same file, where
    // both folders are on one file system, else the file its copy fills,
    // open for writing from now on.
    if (on_one_file_system(found->second.held, target->parent_path()))
        (void)::link(partial_of(found->second.held).c_str(), partial_of(*target).c_str());
    else if (auto made = create_partial_file(partial_of(*target)))
        found->second.target_partial = std::move(*made);
    const QPointer<QWebEngineDownloadRequest> download = found->second.download;
    if (!download) {
        drop_download(found);
        return true;
    }
    // While it waited the engine wrote what came, but told of none of it.
    std::error_code unknown;
    const auto written = static_cast<qint64>(fs::file_size(partial_of(found->second.held), unknown));
    send_download_notice(
        found->second.own,
        progress_notice(id, std::max(download->receivedBytes(), unknown ? 0 : written), download->totalBytes()));
    if (has_ended(*download))
        report_download(id, download);
    else
        download->resume();
    return true;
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
// still the download the person answered (or is asked about), and goes on
// under that answer instead of asking again and leaving the first one
// running for good.
bool take_up_restarted_download(QWebEngineDownloadRequest* download, QWebEngineProfile* profile) {
    for (auto& [id, entry] : tracked_downloads()) {
        if (!entry.download || entry.profile.data() != profile || entry.download->id() != download->id()) continue;
        download->setDownloadDirectory(entry.download->downloadDirectory());
        download->setDownloadFileName(entry.download->downloadFileName());
        if (entry.download.data() != download) {
            entry.download = download;
            watch_progress(download, id);
        }
        download->accept();
        if (!entry.answered()) download->pause();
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
    return std::ranges::any_of(tracked_downloads(), [&](const auto& entry) {
        return entry.second.profile.data() == profile && entry.second.download;
    });
}

void drop_unanswered_downloads(VuroXamlHandle own_handle) {
    for (auto entry = tracked_downloads().begin(); entry != tracked_downloads().end();) {
        const auto next = std::next(entry);
        if (entry->second.own == own_handle && !entry->second.answered()) drop_download(entry);
        entry = next;
    }
}

void watch_downloads(QWebEngineProfile* profile) {
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [profile](QWebEngineDownloadRequest* download) {
                         if (take_up_restarted_download(download, profile)) return;
                         const std::optional<fs::path> folder = held_downloads_folder();
                         if (take_blocked_main_frame(profile, to_utf8(framework_url(download->url()))) || !folder) {
                             download->cancel();
                             return;
                         }
                         const WebViewCtx* view = find_view_of_page(page_of(*download));
                         if (view == nullptr || view->context == 0 || host_callbacks().prompt == nullptr) {
                             download->cancel();
                             return;
                         }
                         const VuroXamlHandle own = view->own_handle;
                         const std::uint64_t id = next_prompt_id();
                         QJsonObject report{{"kind", "download"},
                                            {"id", static_cast<qint64>(id)},
                                            {"url", framework_url(download->url())},
                                            {"name", offered_name(*download)},
                                            {"mime", download->mimeType()}};
                         const std::string held = std::to_string(::getpid()) + '-' + std::to_string(id);
                         download->setDownloadDirectory(QString::fromStdString(folder->string()));
                         download->setDownloadFileName(QString::fromStdString(held));
                         TrackedDownload& entry = tracked_downloads()[id];
                         entry.download = download;
                         entry.profile = profile;
                         entry.own = own;
                         entry.held = *folder / held;
                         watch_progress(download, id);
                         download->accept();
                         download->pause();
                         // Qt 6.4 learns the server's length only once the download is accepted.
                         report.insert("size", download->totalBytes());
                         // Answered on a later turn, or at once (inside this call).
                         const std::string text = QJsonDocument(report).toJson(QJsonDocument::Compact).toStdString();
                         host_callbacks().prompt(view->context, text.c_str());
                     });
}

}  // namespace vuro::webview::qt

extern "C" void vuro_webview_xaml_cancel_download(uint64_t prompt_id) {
    using namespace vuro::webview::qt;
    const auto found = tracked_downloads().find(prompt_id);
    if (found == tracked_downloads().end() || !found->second.answered()) return;
    if (found->second.copy) {
        found->second.copy->stop = true;
        return;
    }
    // Copied out: cancelling reports at once, which ends the entry.
    const QPointer<QWebEngineDownloadRequest> download = found->second.download;
    if (download && !has_ended(*download)) download->cancel();
}

extern "C" void vuro_webview_xaml_answer_prompt(VuroXamlHandle handle, uint64_t prompt_id, const char* answer_json) {
    using namespace vuro::webview::qt;
    WebViewCtx* view = find_view(handle);
    if (view == nullptr) return;
    const std::string_view answer = answer_json == nullptr ? std::string_view() : std::string_view(answer_json);
    if (answer_download(*view, prompt_id, answer) || answer_held_sign_in(*view, prompt_id, answer)) return;
    auto open = view->prompts.find(prompt_id);
    if (open == view->prompts.end() || open->second->answered) return;
    open->second->answered = true;
    open->second->answer_json = answer;
    if (open->second->loop != nullptr) open->second->loop->quit();
}
