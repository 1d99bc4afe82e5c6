/*
 * Turns list texts into pieces and filters, and turns dialog outcomes into answers for the present
 * callback. A request id in the shared pending set is the right to answer: finish_presentation
 * takes it out first and calls answer_presentation only if it was there. answer_presentation
 * itself does not look at the set.
 */
#include "common/presentation_answers.hpp"

#include "common/callback_registry.hpp"
#include "common/contain.hpp"

namespace vuro::xaml {

// The pieces are views into the caller's text, so that text must outlive them.
std::vector<std::string_view> split_units(const char* text) {
    std::vector<std::string_view> pieces;
    if (text == nullptr) return pieces;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find(unit_separator);
        const std::string_view piece = rest.substr(0, end);
        if (!piece.empty()) pieces.push_back(piece);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return pieces;
}

std::vector<FileFilter> parse_file_filters(const char* text) {
    std::vector<FileFilter> filters;
    for (std::string_view piece : split_units(text)) {
        FileFilter filter;
        const std::size_t bar = piece.find('|');
        // Without a bar, find gives npos and substr takes the whole piece as the name.
        // "Images|png,,jpg" gives the name "Images" with the patterns "png" and "jpg".
        filter.name = std::string(piece.substr(0, bar));
        if (bar != std::string_view::npos) {
            std::string_view patterns = piece.substr(bar + 1);
            while (true) {
                const std::size_t comma = patterns.find(',');
                const std::string_view pattern = patterns.substr(0, comma);
                if (!pattern.empty()) filter.patterns.emplace_back(pattern);
                if (comma == std::string_view::npos) break;
                patterns.remove_prefix(comma + 1);
            }
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

std::string join_paths(const std::vector<std::string>& paths) {
    std::string joined;
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        if (!joined.empty()) joined.push_back(unit_separator);
        joined += path;
    }
    return joined;
}

// With two buttons, Secondary gives kind 1 and index 1, while None maps to index 2, which does not
// exist, and gives the default answer of kind 0.
PresentAnswer dialog_answer(DialogResult result, std::size_t button_count) {
    const std::size_t index = result == DialogResult::Primary ? 0 : result == DialogResult::Secondary ? 1 : 2;
    if (button_count <= index) return {};
    return {1, static_cast<std::int32_t>(index), {}};
}

PendingRequests& pending_requests() {
    static PendingRequests pending;
    return pending;
}

void answer_presentation(std::uint64_t request, const PresentAnswer& answer) {
    auto callback = window_callbacks().present;
    if (callback == nullptr) return;
    run_callback("present callback", [&] { callback(request, answer.kind, answer.index, answer.text.c_str()); });
}

void finish_presentation(std::uint64_t request, const PresentAnswer& answer) {
    // The id leaves the set before the callback runs, so a second finish from inside the callback
    // stays silent.
    if (!pending_requests().take(request)) return;
    answer_presentation(request, answer);
}

}  // namespace vuro::xaml
