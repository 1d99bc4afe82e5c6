// The clipboard's text through Qt's clipboard of the running application.

#include <QClipboard>
#include <QGuiApplication>

#include "common/contain.hpp"
#include "vuro/xaml/shell_services.h"

// Returns 1 once the text is handed to Qt and 0 when there is no clipboard; a null text is set as
// an empty one.
extern "C" int32_t vuro_xaml_clipboard_set_text(const char* text) {
    return vuro::xaml::entry<int32_t>("vuro_xaml_clipboard_set_text", 0, [&] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr) return 0;
        clipboard->setText(QString::fromUtf8(text == nullptr ? "" : text), QClipboard::Clipboard);
        return 1;
    });
}
