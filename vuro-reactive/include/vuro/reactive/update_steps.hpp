// Write steps for Signal::update on collections edited in place. Each counts
// as a change, also when it finds nothing to edit.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vuro {

// Appends the text at the end, without looking for duplicates.
inline auto string_list_append(std::string text) {
    return [text = std::move(text)](std::vector<std::string>& list) mutable { list.push_back(std::move(text)); };
}

// Inserts the row id into a set of expanded rows, or removes it.
inline auto tree_expanded_rows_set(std::uint64_t row, bool expanded) {
    return [row, expanded](auto& rows) {
        if (expanded) {
            rows.insert(row);
        } else {
            rows.erase(row);
        }
    };
}

}  // namespace vuro
