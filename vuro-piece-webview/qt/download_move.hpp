// Moving a whole download from the program's private folder, where the
// engine writes it, to the target the person chose. On one file system that
// is a rename. Across file systems (a USB stick, a network share) it is a
// copy, which for a big file to a slow disk takes minutes: it runs on a
// thread of its own, so every window stays live, into the target's partial
// file, and only a copy written through to its disk is given the target's
// name. A copy that fails or is stopped leaves nothing under that name.
// User-interface thread, but for the copy itself.
#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <memory>
#include <system_error>

#include "vuro/base/callables.hpp"
#include "vuro/base/file.hpp"

namespace vuro::webview::qt {

// Names `from` `to` where both are on one file system, never over a file
// that is there: `cross_device_link` when they are on two, `file_exists`
// when the name is taken.
std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes the partial file a copy fills, exclusively; one left by an earlier
// run goes first, as no process writes it (the path's claim saw to that).
std::expected<Fd, std::error_code> create_partial_file(const std::filesystem::path& path);

// Copies the whole of `from` into the open file `to` and writes it through
// to its disk, where a failing disk or a share that ran out of room tells
// of it at last; `operation_canceled` once `stop` is set.
std::error_code copy_durably(const std::filesystem::path& from, int to, const std::atomic<bool>& stop);

// A copy across file systems under way.
struct CopyMove {
    std::atomic<bool> stop{false};  // set to stop it: it ends as `operation_canceled`
};

// Copies `from` into `partial` (already made as `partial_fd`, else made now)
// on a thread of its own and names it `to` once whole; `done` runs on the
// user-interface thread with the outcome, unless the application has ended
// first. The copy leaves `from` and, failed, `partial` for the caller to remove.
std::shared_ptr<CopyMove> start_copy_move(std::filesystem::path from, Fd partial_fd, std::filesystem::path partial,
                                          std::filesystem::path to, OnceFn<void(std::error_code)> done);

}  // namespace vuro::webview::qt
