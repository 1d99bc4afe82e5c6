// The preference file: the process's one store of key=value texts, kept as
// UTF-8 lines sorted by key with backslash, "=", line feed and carriage
// return escaped. This store is the file's only writer: it loads the file
// once, answers from memory and replaces the whole file through an atomic
// rename. Changes made while a reactive batch or drain runs on the calling
// thread are written once, at the end of that round; other changes are
// written before the call returns. A file that exists but cannot be read is
// never replaced; lines that are not UTF-8 are passed over (and logged), and
// the file holding them is kept aside before the next write replaces it.
// Changes a failed write kept are written with the next change, or at the
// end of the process (`prefs_file_write_kept`, and at exit()).
// Every operation is safe from any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vuro {

// `VURO_PREFS_DIR` (when not empty) with the application identifier and
// ".store", else "preferences.store" in the application's data folder; none
// when neither folder is known. Read from the environment at each call.
std::optional<std::filesystem::path> prefs_file_path();

std::optional<std::string> prefs_file_get(std::string_view key);

// True when the value is stored: written already, or due at the end of the
// running round (a failure then is logged as a refused write of the key).
// An unchanged value is written again.
bool prefs_file_set(std::string_view key, std::string_view value);

// Stores the value and writes the file before it returns, with every change
// still due; true when the file holds it. For a process-exit hook, which runs
// after the thread's reactive runtime is gone.
bool prefs_file_set_now(std::string_view key, std::string_view value);

// Writes the changes a failed write kept in memory (a full disk, a folder
// that takes no files), if any; true when the file holds every change. For
// the end of the process, when no later change will come to write them.
bool prefs_file_write_kept();

// True when the key was present and its removal is stored as for a set;
// false for an absent key, which writes nothing.
bool prefs_file_remove(std::string_view key);

}  // namespace vuro
