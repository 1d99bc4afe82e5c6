// A selection asked of a text field, in characters, together with the text
// it was computed for. The toolkit applies it only while the native field
// holds that text as the program last put it in, with no key since: the
// user's keys reach the native field before the program hears of them, and
// a range meant for an older text, or for the same text before the user
// typed it out again, would put the next key at a stale caret.
#pragma once

#include <cstdint>
#include <string>

namespace vuro {

struct TextFieldSelection {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::string text;
    friend bool operator==(const TextFieldSelection&, const TextFieldSelection&) = default;
};

}  // namespace vuro
