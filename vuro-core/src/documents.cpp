/*
 * Takes files and addresses from the command line and brings them to the application.
 * app_dispatch_arguments posts addresses as open requests and queues the remaining arguments as
 * one batch of documents; app_documents_drain then hands batches, oldest first, to the documents
 * handler. The queue is shared by the whole process behind a mutex, while the handler lives in the
 * core state of the draining thread. Without an installed poster, a batch waits until somebody
 * calls the drain.
 */
#include "vuro/core/documents.hpp"

#include <atomic>
#include <deque>
#include <filesystem>
#include <optional>
#include <utility>

#include "env.hpp"
#include "vuro/base/ascii.hpp"
#include "vuro/base/file.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/poison_mutex.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/open_url.hpp"
#include "vuro/reactive/post.hpp"

namespace vuro {
namespace {

using Batch = std::vector<std::string>;

constexpr std::string_view kTarget = "vuro_core::documents";

PoisonMutex<std::deque<Batch>>& document_queue() {
    static PoisonMutex<std::deque<Batch>> queue;
    return queue;
}

bool names_existing_file(const std::string& path) {
    // The error_code overloads keep file system errors from throwing; when exists fails, the path
    // counts as no file.
    std::error_code error;
    return std::filesystem::exists(path, error) && !std::filesystem::is_directory(path, error);
}

bool is_scheme_char(char c) { return is_ascii_alnum(c) || c == '+' || c == '-' || c == '.'; }

// A stop while the lock was held left the queue intact; keep using it.
std::optional<Batch> take_batch() {
    auto queue = document_queue().lock_ignoring_poison();
    if (queue->empty()) return std::nullopt;
    Batch batch = std::move(queue->front());
    queue->pop_front();
    return batch;
}

}  // namespace

std::vector<std::string> app_launch_arguments_of(std::span<const std::string> arguments) {
    std::vector<std::string> taken;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--vuro-open-files") {
            // Everything after this flag is taken unchecked, even arguments with a dash: "-v
            // --vuro-open-files a -b" gives "a" and "-b".
            taken.insert(taken.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            break;
        }
        if (argument == "--vuro-open-url" || argument == "--vuro-open-file") {
            // Stepping i takes the value along with its flag, so the loop does not judge it again;
            // a flag at the very end has no value and is skipped.
            if (i + 1 < arguments.size()) taken.push_back(arguments[++i]);
            continue;
        }
        if (argument.starts_with('-')) continue;
        if (argument.find("://") != std::string::npos || names_existing_file(argument)) taken.push_back(argument);
    }
    return taken;
}

std::vector<std::string> app_launch_arguments() {
    static std::atomic<bool> taken{false};
    // The first call in the process claims the arguments; later calls get an empty list, even if
    // that first read failed.
    if (taken.exchange(true)) return {};
    const auto cmdline = read_file("/proc/self/cmdline");
    if (!cmdline) return {};
    std::vector<std::string> arguments;
    std::string_view rest(*cmdline);
    while (!rest.empty()) {
        // The arguments are separated by NUL bytes: "app\0-v\0" splits into "app" and "-v", and an
        // empty argument survives as an empty string.
        const std::size_t end = rest.find('\0');
        arguments.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    if (arguments.empty()) return {};
    // The first entry is the program name, not an argument to open.
    return app_launch_arguments_of(std::span(arguments).subspan(1));
}

bool app_is_launch_address(std::string_view argument) {
    const std::size_t colon = argument.find(':');
    // At least two characters must precede the colon, so "C:\notes" is no address while "mailto:a"
    // is.
    if (colon == std::string_view::npos || colon < 2) return false;
    for (char c : argument.substr(0, colon))
        if (!is_scheme_char(c)) return false;
    // A file: address stays with the documents instead of becoming an open request.
    return !argument.starts_with("file:") && !argument.starts_with('/');
}

std::vector<std::string> app_split_launch_arguments(std::vector<std::string> arguments) {
    // The predicate also acts: each address is posted while it is being removed. Empty strings
    // vanish without a request.
    std::erase_if(arguments, [](const std::string& argument) {
        if (argument.empty()) return true;
        if (!app_is_launch_address(argument)) return false;
        tree_post_open_request(argument);
        return true;
    });
    return arguments;
}

void app_dispatch_arguments(std::vector<std::string> arguments) {
    Batch documents = app_split_launch_arguments(std::move(arguments));
    if (documents.empty()) return;
    // The batch must be in the queue before the drain is posted, or the drain could run first and
    // find nothing.
    document_queue().lock_ignoring_poison()->push_back(std::move(documents));
    if (reactive_poster_installed()) post_main([] { app_documents_drain(); });
}

void app_documents_drain() {
    for (;;) {
        // Copied anew for each batch, so no borrow is open while the handler runs, and a handler
        // replaced during the call applies from the next batch.
        OpenDocumentsHandler handler = *tree_core_state().documents_handler.borrow();
        std::optional<Batch> batch = take_batch();
        if (!batch) return;
        if (!handler) {
            // Nothing would ever take them: kept, they would only pile up.
            log_info(kTarget, "no handler opens documents; {} dropped", batch->size());
            continue;
        }
        // take_batch has already released the lock, so the handler may dispatch more arguments;
        // the loop picks those up too.
        handler(std::move(*batch));
    }
}

std::size_t app_documents_queued() { return document_queue().lock_ignoring_poison()->size(); }

std::string app_app_link(std::string_view path) {
    std::optional<std::string> scheme = detail::env_text("VURO_APP_SCHEME");
    if (!scheme || scheme->empty()) scheme = "pellix";
    return *scheme + "://" + std::string(path);
}

}  // namespace vuro
