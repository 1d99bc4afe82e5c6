/*
 * Takes a download from the page's offer to a saved file. The prompt handler starts the confirm
 * task, which asks the user, lists the entry and then saves to a folder. Saving ends in one of two
 * ways: the path is accepted and reports start to flow into the list, or the entry is marked
 * failed and the prompt dismissed. The responder is moved along this chain, and whichever step
 * ends it uses the responder up.
 */
#include "downloads/download_tasks.hpp"

#include <system_error>

#include <fmt/format.h>

#include "browser/dialogs.hpp"
#include "browser/prompts.hpp"
#include "catalog/chrome_text.hpp"
#include "downloads/download_list.hpp"
#include "fixtures/fixture_mode.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/webview/download_targets.hpp"

namespace pellix {
namespace {

namespace wv = vuro::webview;

DownloadReport download_report_of(const wv::DownloadNotice& notice) {
    switch (notice.phase) {
        case wv::DownloadPhase::Done: return DownloadFinished{notice.path};
        case wv::DownloadPhase::Failed: return DownloadFailedReport{notice.text};
        // A running notice leaves the switch and is turned into a progress report below.
        case wv::DownloadPhase::Running: break;
    }
    std::optional<std::uint64_t> total;
    // A negative total means the size is not known. Cast directly, -1 would become
    // 18446744073709551615, so it is left out instead.
    if (notice.total >= 0) total = static_cast<std::uint64_t>(notice.total);
    return DownloadProgress{notice.received, total};
}

// Expects the entry to be listed already, since the failure is written to it by id; without an
// entry the reason would be lost.
void refuse_download(wv::PromptResponder responder, std::uint64_t id, std::string_view reason) {
    signal_update_download_by_id(library_downloads(), static_cast<std::int64_t>(id), reason);
    std::move(responder).dismiss();
}

}  // namespace

std::string download_save_failure(const std::filesystem::path& folder, const std::error_code& error) {
    return fmt::format("cannot save in {}: {}", folder.string(), error.message());
}

// The parameters are taken by value because the coroutine is suspended while the dialog is open,
// and references to the caller's objects could dangle by the time it resumes.
vuro::Task<void> browser_download_confirm_task(std::optional<std::uint64_t> total, std::string url, std::string name,
                                               vuro::Signal<std::uint8_t> library_pane, std::uint64_t id,
                                               wv::PromptResponder responder, bool from_private) {
    ConfirmDialog dialog = view_confirm_dialog_new(
        vuro::l10n_message_arg_string(vuro::piece_l10n_message_new("download_confirm"), "name", name));
    dialog = view_confirm_dialog_action_label(std::move(dialog), vuro::piece_l10n_message_new("download"));
    if (total) dialog.detail = chrome_byte_size(*total);
    auto asked = browser_confirm(std::move(dialog));
    if (!co_await asked) {
        std::move(responder).dismiss();
        co_return;
    }
    // Listing comes before saving because saving can fail at once, and refuse_download then needs
    // an entry to mark. The name is copied here since the save below still uses it; the address is
    // not needed again and is moved.
    signal_update_downloads_prepend(library_downloads(), static_cast<std::int64_t>(id), name, std::move(url), total,
                                    from_private);
    if (library_fixture_mode())
        download_save_to_folder(std::move(responder), library_fixture_downloads(), name, id);
    else
        download_save_to_downloads_folder(std::move(responder), name, id);
    // The window may have closed while the dialog was open.
    if (vuro::untrack([&] { return library_pane.try_get(); })) library_pane.set(kLibraryPaneDownloads);
}

void browser_download_prompt_handler(const vuro::Signal<std::uint8_t>& library_pane, bool from_private,
                                     wv::DownloadRequest request, wv::PromptResponder responder) {
    // The engine gives up a download whose page goes while it is asked
    // about, so the question goes with the page: answered later, it listed
    // a download that never came.
    const vuro::NodeId page = responder.page();
    // The page id was read beforehand because the responder is moved away within this call, and
    // the order in which arguments are evaluated is not fixed.
    wv::webview_prompt_keep_question_task(page, vuro::app_spawn_local(browser_download_confirm_task(
                                                    request.size, std::move(request.url), std::move(request.name),
                                                    library_pane, request.id, std::move(responder), from_private)));
}

void download_save_to_folder(wv::PromptResponder responder, const std::optional<std::filesystem::path>& folder,
                             std::string_view name, std::uint64_t id) {
    std::error_code error;
    // The comma expression creates the folder and then tests the error code. A folder that already
    // exists sets no error, so only a real failure, or having no folder at all, is refused.
    if (!folder || (std::filesystem::create_directories(*folder, error), error))
        return refuse_download(std::move(responder), id, kNoDownloadsFolder);
    // Cleaning comes first, so the search for an unused name works on the form that will really be
    // written.
    const auto path = wv::webview_unique_download_path(*folder, wv::webview_clean_file_name(name, "download"));
    if (!path) return refuse_download(std::move(responder), id, download_save_failure(*folder, path.error()));
    download_accept_to_path(std::move(responder), *path, id);
}

void download_save_to_downloads_folder(wv::PromptResponder responder, std::string_view name, std::uint64_t id) {
    download_save_to_folder(std::move(responder), wv::webview_downloads_folder(), name, id);
}

void download_accept_to_path(wv::PromptResponder responder, const std::filesystem::path& path, std::uint64_t id) {
    // The handler is registered before the prompt is answered, so no report can come without a
    // receiver. It keeps its own copy of the path, as it runs long after this call.
    wv::webview_register_download(
        responder.id(), id, wv::DownloadReportHandler([path](std::uint64_t download, const wv::DownloadNotice& notice) {
            // The order matters at the end of a download: a failed file is removed while its path
            // is still held, and the path is released only then. Running notices leave both alone.
            if (notice.phase == wv::DownloadPhase::Failed) wv::webview_remove_failed_download(path);
            if (notice.phase != wv::DownloadPhase::Running) wv::webview_release_download_path(path);
            download_report_handler(static_cast<std::int64_t>(download), download_report_of(notice));
        }));
    wv::PromptAnswer answer;
    answer.ok = true;
    answer.paths.push_back(path.string());
    std::move(responder).respond(std::move(answer));
}

}  // namespace pellix
