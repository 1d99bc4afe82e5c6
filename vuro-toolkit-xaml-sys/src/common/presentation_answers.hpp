// How presentations answer: the texts they read (lists separated by
// U+001F, file filters) and the answer each outcome gives. A request
// answers at most once: whoever takes it out of the pending set answers,
// everyone after stays silent.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/list_text.hpp"

namespace vuro::xaml {

// The non-empty pieces between separators, in order; null is empty.
std::vector<std::string_view> split_units(const char* text);

struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;  // extensions without the dot, used verbatim
};

// "Name|png,jpg": the name before the first bar, patterns after it split at
// commas with empty ones dropped; a filter without a bar has none.
std::vector<FileFilter> parse_file_filters(const char* text);

// Paths joined by U+001F, empty ones left out.
std::string join_paths(const std::vector<std::string>& paths);

enum class DialogResult { Primary, Secondary, None };

struct PresentAnswer {
    std::int32_t kind = 0;
    std::int32_t index = 0;
    std::string text;
};

// A dialog's answer: a chosen button that exists answers its index; the
// close (none) result is the third button when there is one.
PresentAnswer dialog_answer(DialogResult result, std::size_t button_count);

// Pending request ids.
class PendingRequests {
public:
    void add(std::uint64_t request) { pending_.insert(request); }
    // Answers whether the request was pending; it is not any more.
    bool take(std::uint64_t request) { return pending_.erase(request) > 0; }
    bool contains(std::uint64_t request) const { return pending_.contains(request); }
    void clear() { pending_.clear(); }

private:
    std::set<std::uint64_t> pending_;
};

PendingRequests& pending_requests();

// Calls the present callback, when one is set.
void answer_presentation(std::uint64_t request, const PresentAnswer& answer);

// Takes the request and answers it; silent when it was already answered.
void finish_presentation(std::uint64_t request, const PresentAnswer& answer);

}  // namespace vuro::xaml
