/*
 * Turns the downloads signal and the search text into a keyed list of rows, and carries out the
 * commands the rows send back. Rows read their cell's signals inside closures, so labels and bar
 * follow a download without the row being built anew. Edits change the downloads signal, and the
 * list follows because it reads its items from there with tracking. Removing also stores the list,
 * while cancelling a running download first goes through the web view.
 */
#include "library_pane/downloads_view.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>
#include <utility>

#include "catalog/chrome_text.hpp"
#include "catalog/library_ids.hpp"
#include "library_pane/library_lists.hpp"
#include "library_pane/library_search.hpp"
#include "views/chrome_pieces.hpp"
#include "vuro/base/text.hpp"
#include "vuro/core/element_id.hpp"
#include "vuro/core/link_open.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/list_piece.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/url/file_path.hpp"
#include "vuro/webview/download_targets.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;
namespace fs = std::filesystem;

// Lower-case extensions the desktop would run, install or interpret.
constexpr std::array<std::string_view, 31> kExecutableExtensions = {
    ".exe", ".msi", ".msix",     ".appx",    ".bat", ".cmd", ".com", ".scr", ".pif",    ".cpl", ".hta",
    ".lnk", ".reg", ".ps1",      ".vbs",     ".vbe", ".js",  ".jse", ".wsf", ".jar",    ".sh",  ".bash",
    ".run", ".bin", ".appimage", ".desktop", ".deb", ".rpm", ".py",  ".pl",  ".command"};

// This text is the row's key, and activating a row parses it back into the number, so both ends
// must keep to plain decimal.
std::string id_text(std::int64_t id) { return std::to_string(id); }

std::string download_name_of(const Download& d) { return d.name; }

// Needs a known total, which is dereferenced without a test; the status text calls this only after
// checking it.
std::string downloads_text_sizes(const Download& d) {
    auto message = vuro::piece_l10n_message_new("download_progress");
    message = vuro::l10n_message_arg_string(std::move(message), "received", chrome_byte_size(d.received));
    message = vuro::l10n_message_arg_string(std::move(message), "total", chrome_byte_size(*d.total));
    return vuro::l10n_resolve_text(message);
}

void edit_and_store(auto edit) {
    const auto list = library_downloads();
    list.update(std::move(edit));
    // Saved after the update and from the signal itself, so the stored list is the edited one. The
    // untracked read keeps a caller from subscribing to the downloads.
    library_downloads_save(list.get_untracked());
}

// The native list hands a row the record at its position on every reload,
// so its element ids follow the key signal, never the record it was built for.
vp::BoxedPiece download_row(const vp::CellSignals<Download, std::string>& cell) {
    const vuro::Signal<Download> item = cell.item;

    // A file name, like an address, keeps its own order in a right-to-left
    // layout: "2024-report.pdf", not "report.pdf-2024".
    vp::LabelPiece name = chrome_label(vp::PieceText::computed([item] { return item.with(download_name_of); }), 6);
    name.text_direction = vp::kTextOwnDirection;
    vp::BoxedPieces info;
    info.push_back(vp::box_piece(vp::decorate(std::move(name)).keyed_id(cell.key, kDownloadNameId)));
    info.push_back(vp::box_piece(
        vp::decorate(chrome_label(vp::PieceText::computed([item] { return item.with(download_status_text); }), 9))
            .keyed_id(cell.key, kDownloadStatusId)));
    info.push_back(vp::box_piece(vp::dynamic_container(
        [item] { return item.with(download_is_running_with_total); },
        [item] {
            vp::ProgressPiece bar;
            bar.value =
                vp::PieceNumber(vuro::SharedFn<double()>([item] { return item.with(download_progress_fraction); }));
            // A reader reaches the bar on its own, and without a name it
            // would not say whose progress it is. The name goes on the bar
            // itself: the frame that fills the width reaches no reader.
            return vp::decorate(std::move(bar))
                .semantics([item] {
                    vp::SemanticsSpec spec;
                    spec.label = vp::PieceText::computed([item] { return item.with(download_name_of); });
                    return spec;
                })
                .fill(vp::FillAxis::Horizontal);
        })));

    // Label and command both follow the row's record, so one button cancels while the download
    // runs and removes the row once it has ended.
    vp::ButtonPiece dismiss =
        chrome_button(vp::PieceText::computed([item] { return item.with(view_download_action_label); }),
                      view_remove_download(item), 0, chrome_symbol(kCloseSymbol));

    vp::BoxedPieces row;
    row.push_back(
        vp::box_piece(vp::decorate(vp::VerticalStack<vp::BoxedPieces>{std::move(info), 2, vuro::StackAlignment::Start})
                          .fill(vp::FillAxis::Horizontal)));
    // Every row has this button: a screen reader, which reads the button
    // alone, tells them apart by the file it is for.
    row.push_back(
        vp::box_piece(vp::decorate(std::move(dismiss)).keyed_id(cell.key, kDownloadDismissId).semantics([item] {
            vp::SemanticsSpec spec;
            spec.hint = vp::PieceText::computed([item] { return item.with(download_name_of); });
            return spec;
        })));
    return vp::box_piece(
        vp::decorate(vp::HorizontalStack<vp::BoxedPieces>{std::move(row), {}, 8, vuro::StackAlignment::Center})
            .padding(6, 4, 6, 4)
            .keyed_id(cell.key, kDownloadRowId));
}

}  // namespace

std::string download_status_text(const Download& d) {
    if (std::holds_alternative<DownloadRunning>(d.state)) {
        // A missing total and a total of 0 are treated alike: only the received size is shown.
        if (d.total && *d.total > 0) return downloads_text_sizes(d);
        return chrome_byte_size(d.received);
    }
    if (std::holds_alternative<DownloadDone>(d.state)) return chrome_byte_size(d.total.value_or(d.received));
    // Only the failed state is left here. A new state added to the variant would make this throw
    // std::bad_variant_access, so it needs a branch of its own above.
    const auto& failed = std::get<DownloadFailed>(d.state);
    // Cancelling is kept as a failure with this exact message, the one downloads_remove writes, so
    // the two must go on using the same constant.
    return chrome_text(failed.message == kDownloadCanceled ? "download_canceled" : "download_failed");
}

std::string view_download_action_label(const Download& d) {
    return chrome_text(download_is_running(d) ? "cancel" : "remove_download");
}

std::vector<Download> view_download_items(const vuro::Signal<std::string>& query,
                                          const vuro::Signal<DownloadList>& downloads) {
    // Both signals are read with tracking, so a computation that calls this runs again when the
    // query or the list changes.
    const std::string folded = library_download_query(query.get());
    DownloadList rows = downloads.get();
    if (!folded.empty()) render_retain_downloads_by_name(rows, folded);
    return rows;
}

std::string view_downloads_empty_text(std::string_view query) {
    // Spaces alone count as no query, so an empty list is then reported as having no downloads,
    // not as a search without matches.
    return chrome_text(vuro::trim_white_space(query).empty() ? "downloads_empty" : "no_matches");
}

void downloads_clear() { edit_and_store(download_list_clear_finished()); }

void downloads_remove(std::int64_t id) {
    auto list = library_downloads();
    // Three answers: no value when the id is gone, false for a download that has ended, true for a
    // running one. The answer is copied out first, so the edits below start after the read is
    // over.
    const std::optional<bool> running = list.with_untracked([id](const DownloadList& all) -> std::optional<bool> {
        const auto found = std::ranges::find(all, id, &Download::id);
        if (found == all.end()) return std::nullopt;
        return download_is_running(*found);
    });
    if (!running) return;
    if (!*running) return edit_and_store(download_list_remove(id));
    // Neither outcome takes the row out of the list; once the entry has ended, a second press
    // removes it.
    if (!vuro::webview::webview_download_cancel(static_cast<std::uint64_t>(id))) {
        list.update(download_list_fail(id, std::string(kDownloadCanceled)));
    }
}

vuro::SharedFn<void()> view_remove_download(vuro::Signal<Download> row) {
    // The id is read at the press, not when the button is made, since the list may have given this
    // row another record by then.
    return vuro::SharedFn<void()>([row] { downloads_remove(row.get_untracked().id); });
}

bool downloads_any_finished() { return download_list_has_finished(library_downloads()); }

bool download_is_executable(const fs::path& path) {
    // Only the last extension counts, in lower case: Setup.EXE gives .exe and matches, while
    // notes.sh.txt gives .txt and does not.
    const std::string extension = vuro::to_lower(path.extension().string());
    if (std::ranges::find(kExecutableExtensions, extension) != kExecutableExtensions.end()) return true;
    std::error_code error;
    // Follows symbolic links, so a link is judged by the file it leads to. When the file is
    // missing or the lookup fails, the name test above has already decided alone.
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::is_regular_file(status)) return false;
    constexpr auto kAnyExecute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // One execute bit for owner, group or others is enough: mode 0644 gives false, 0744 gives
    // true.
    return (status.permissions() & kAnyExecute) != fs::perms::none;
}

std::optional<std::string> download_open_target(const Download& d) {
    if (!std::holds_alternative<DownloadDone>(d.state)) return std::nullopt;
    const fs::path location(d.location);
    if (!location.is_absolute() || !location.has_filename()) return std::nullopt;
    // For example, /d/setup.exe gives the folder /d, while /d/report.pdf without execute bits
    // gives itself.
    const fs::path target = download_is_executable(location) ? location.parent_path() : location;
    const auto url = vuro::url::file_url_from_path(target.string());
    if (!url) return std::nullopt;
    return std::string(url->href());
}

void view_download_open(const DownloadList& downloads, std::int64_t id) {
    const auto found = std::ranges::find(downloads, id, &Download::id);
    if (found == downloads.end()) return;
    if (const auto target = download_open_target(*found)) vuro::tree_open_url_external(*target);
}

vp::BoxedPiece library_downloads_list(vuro::Signal<std::string> query) {
    const auto downloads = library_downloads();
    // Keyed by the id's text: records loaded from an earlier session have negative ids.
    vp::ListPiece<Download, std::string> list;
    list.items = vp::keyed_items([query, downloads] { return view_download_items(query, downloads); },
                                 [](const Download& d) { return id_text(d.id); });
    list.row = vp::RowBuilder<Download, std::string>(
        [](const vp::CellSignals<Download, std::string>& cell) { return download_row(cell); });
    list.on_activate = vuro::SharedFn<void(const std::string&)>([downloads](const std::string& key) {
        // A leading minus sign is accepted by from_chars, so a key such as -3 parses too.
        std::int64_t id = 0;
        if (std::from_chars(key.data(), key.data() + key.size(), id).ec != std::errc{}) return;
        // The list is read at activation, so the download's state at that moment decides whether
        // anything opens.
        view_download_open(downloads.get_untracked(), id);
    });
    // The empty test runs the same filter as the items, so the message and the rows agree.
    return library_list_with_empty_state(
        vp::box_piece(std::move(list)), "downloads",
        vuro::SharedFn<bool()>([query, downloads] { return view_download_items(query, downloads).empty(); }),
        vp::PieceText::computed([query] { return view_downloads_empty_text(query.get()); }), kDownloadsListId,
        kDownloadsEmptyId);
}

}  // namespace pellix
