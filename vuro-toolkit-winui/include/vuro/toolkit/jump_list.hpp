// The lines of the taskbar jump list: a title, a TAB, then the application
// URL of the task's path (the application's scheme, "://", the path). Both
// halves are field texts, so neither can break a line or shift a column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vuro {

struct JumpListEntry {
    std::string path;
    std::string title;  // a literal title, or a catalog key for tk_jump_list_lines
};

// One line per task, titled from the catalog by its key.
void tk_jump_list_lines(const std::vector<JumpListEntry>& keyed, std::string_view app_scheme,
                        std::vector<std::string>& lines);

// The tasks with literal titles, then those with catalog keys.
void tk_jump_list_fold(const std::vector<JumpListEntry>& literal, const std::vector<JumpListEntry>& keyed,
                       std::string_view app_scheme, std::vector<std::string>& lines);

}  // namespace vuro
