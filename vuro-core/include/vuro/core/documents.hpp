// What a launch hands the application: the command-line arguments that name
// addresses or documents, split into addresses (queued as open requests) and
// documents (queued, process-wide, as one batch per launch for the
// application's open-documents handler). A second launch hands its arguments
// over the same way, from any thread. Batches wait for the next drain; one
// that finds no handler drops them with a log line (the application installs
// its handler while its root is built, before the start-up drain).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"

namespace vuro {

using OpenDocumentsHandler = SharedFn<void(std::vector<std::string>)>;

// The arguments after the program name that name addresses or documents:
// "--vuro-open-files" takes every later argument, "--vuro-open-url" and
// "--vuro-open-file" the next one, and an argument not starting with "-" is
// taken when it contains "://" or names an existing file that is no folder.
std::vector<std::string> app_launch_arguments_of(std::span<const std::string> arguments);
// The process's own launch arguments (from /proc/self/cmdline), once per
// process; empty on every later call.
std::vector<std::string> app_launch_arguments();

// An address: a scheme of at least two ASCII letters, digits, "+", "-" or "."
// before the first ":", and no "file:" URL or absolute path.
bool app_is_launch_address(std::string_view argument);
// Posts every address as an open request and answers the other non-empty
// arguments, in order.
std::vector<std::string> app_split_launch_arguments(std::vector<std::string> arguments);
// Any thread: the split, then the remaining texts as one document batch and,
// once the main poster is installed, a posted drain.
void app_dispatch_arguments(std::vector<std::string> arguments);
// User-interface thread: hands queued batches, oldest first, to the handler,
// or drops them when none is installed.
void app_documents_drain();
// The batches still waiting, for start-up and tests.
std::size_t app_documents_queued();

// The application's own link: the scheme (VURO_APP_SCHEME, else "pellix"),
// "://" and the path.
std::string app_app_link(std::string_view path);

}  // namespace vuro
