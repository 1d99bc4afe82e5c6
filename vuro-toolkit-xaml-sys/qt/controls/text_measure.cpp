// Text measurement and the installed font families (fontconfig through
// QFontDatabase stands in for the system font collection).

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

#include "common/contain.hpp"
#include "text.hpp"
#include "text_layout.hpp"
#include "vuro/xaml/canvas.h"

namespace vuro::xaml::qt {

namespace {

// Turns the two separator bytes of the family list into spaces, so a name holding one cannot split
// its record.
std::string field_text(const QString& name) {
    std::string text = shell_qstring_to_utf8(name);
    for (char& byte : text) {
        if (byte == '\x1e' || byte == '\x1f') byte = ' ';
    }
    return text;
}

// Rounds to the nearest hundred within 100 to 900: 449 gives 400, 450 gives 500, 950 gives 900,
// and zero or less gives 100.
int rounded_weight(int weight) {
    if (weight <= 0) return 100;
    return std::clamp((weight + 50) / 100, 1, 9) * 100;
}

}  // namespace

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

int32_t vuro_xaml_measure_text(const char* text, double size, int32_t weight, int32_t italic, const char* family,
                               VuroXamlTextMetrics* out) {
    return entry<int32_t>("vuro_xaml_measure_text", 1, [&]() -> int32_t {
        // Written as a negation so that NaN, which fails every comparison, is refused too; a
        // refused call leaves the output untouched.
        if (!(size > 0) || !std::isfinite(size) || out == nullptr) return 1;
        const QFont font = layout_font(shell_utf8_to_qstring(family), static_cast<float>(size), weight, italic != 0);
        const TextLayout layout = layout_text(shell_utf8_to_qstring(text), font);
        // The ink height of an H in the same font serves as the capital height, whatever the text
        // holds.
        const TextLayout capital = layout_text(QStringLiteral("H"), font);
        *out = VuroXamlTextMetrics{layout.width,      layout.height,    layout.baseline,    capital.ink.height(),
                                   layout.ink.left(), layout.ink.top(), layout.ink.width(), layout.ink.height()};
        return 0;
    });
}

// Gives 1 only when Qt accepted the file and found at least one family in it; a null or empty path
// gives 0.
int32_t vuro_xaml_font_file_add(const char* path) {
    return entry<int32_t>("vuro_xaml_font_file_add", 0, [&]() -> int32_t {
        if (path == nullptr || *path == '\0') return 0;
        const int id = QFontDatabase::addApplicationFont(shell_utf8_to_qstring(path));
        return id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty() ? 1 : 0;
    });
}

// Families are parted by 0x1e, and each style adds three fields led by 0x1f: name, weight, slant.
// A family Foo with Bold Italic reads Foo, 0x1f, Bold Italic, 0x1f, 700, 0x1f, 1.
char* vuro_xaml_font_families(void) {
    std::string text;
    vuro::xaml::entry_void("vuro_xaml_font_families", [&] {
        bool first = true;
        for (const QString& family : QFontDatabase::families()) {
            const std::string name = field_text(family);
            if (name.empty()) continue;
            // Comes after the empty-name check, so a skipped family leaves no empty record.
            if (!first) text.push_back('\x1e');
            first = false;
            text += name;
            for (const QString& style : QFontDatabase::styles(family)) {
                const int weight = rounded_weight(QFontDatabase::weight(family, style));
                const bool slanted = QFontDatabase::italic(family, style);
                text.push_back('\x1f');
                text.append(field_text(style));
                text.push_back('\x1f');
                text.append(std::to_string(weight));
                text.push_back('\x1f');
                text.push_back(slanted ? '1' : '0');
            }
        }
    });
    // The caller owns this malloc block and must free it; it is an empty string without families
    // and null when the allocation fails.
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // extern "C"
