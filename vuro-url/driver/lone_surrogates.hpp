// JSON text from JavaScript test data may carry lone surrogate escapes,
// which strict JSON readers refuse; the URL API would see U+FFFD there.
// Shared by the WPT driver and the fixture tests.
#pragma once

#include <cctype>
#include <string>

namespace vuro::url {

// Kind of the "\uXXXX" escape at `i`: 0 other, 1 high surrogate, 2 low surrogate.
inline int json_surrogate_kind(const std::string& s, std::size_t i) {
    if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return 0;
    unsigned v = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const auto c = static_cast<unsigned char>(s[k]);
        if (!std::isxdigit(c)) return 0;
        v = v * 16 + static_cast<unsigned>(std::isdigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    if (v >= 0xD800 && v <= 0xDBFF) return 1;
    if (v >= 0xDC00 && v <= 0xDFFF) return 2;
    return 0;
}

// `json` with every unpaired surrogate escape replaced by "\ufffd".
inline std::string replace_lone_surrogates(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size();) {
        if (json[i] == '\\' && i + 1 < json.size() && json[i + 1] != 'u') {
            out.append(json, i, 2);
            i += 2;
            continue;
        }
        const int kind = json_surrogate_kind(json, i);
        if (kind == 1 && json_surrogate_kind(json, i + 6) == 2) {
            out.append(json, i, 12);
            i += 12;
        } else if (kind != 0) {
            out.append("\\ufffd");
            i += 6;
        } else {
            out.push_back(json[i]);
            ++i;
        }
    }
    return out;
}

}  // namespace vuro::url
