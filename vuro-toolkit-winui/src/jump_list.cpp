/*
 * Turns jump list entries into text lines, each a title field, a tab and a URL field, and appends
 * them to the caller's vector; literal titles are used as given, while keyed ones are first looked
 * up through l10n_framework_text.
 */
#include "vuro/toolkit/jump_list.hpp"

#include "vuro/localization/localized_message.hpp"
#include "vuro/toolkit/column_conversions.hpp"

namespace vuro {
namespace {

std::string task_line(std::string_view title, std::string_view path, std::string_view app_scheme) {
    std::string url = std::string(app_scheme) + "://" + std::string(path);
    return tk_field_text(title) + "\t" + tk_field_text(url);
}

}  // namespace

void tk_jump_list_lines(const std::vector<JumpListEntry>& keyed, std::string_view app_scheme,
                        std::vector<std::string>& lines) {
    for (const JumpListEntry& task : keyed) {
        lines.push_back(task_line(l10n_framework_text(task.title), task.path, app_scheme));
    }
}

void tk_jump_list_fold(const std::vector<JumpListEntry>& literal, const std::vector<JumpListEntry>& keyed,
                       std::string_view app_scheme, std::vector<std::string>& lines) {
    // Literal entries come before keyed ones, and lines already in the vector stay ahead of both,
    // since nothing here clears it.
    for (const JumpListEntry& task : literal) lines.push_back(task_line(task.title, task.path, app_scheme));
    tk_jump_list_lines(keyed, app_scheme, lines);
}

}  // namespace vuro
