/*
 * Opens links with the desktop's xdg-open, through a starter that can be replaced. A link is
 * passed on when launchable_program_url accepts it and is otherwise dropped without a word; null
 * counts as empty text.
 */
#include "url_launcher.hpp"

#include <string>

#include <QProcess>

#include "common/contain.hpp"
#include "text.hpp"
#include "vuro/url/launchable.hpp"
#include "vuro/xaml/element_utilities.h"

namespace vuro::xaml::qt {

namespace {

// Answered by reference, so that set_program_starter changes what later launches use.
ProgramStarter& starter() {
    static ProgramStarter current([](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    });
    return current;
}

}  // namespace

void set_program_starter(ProgramStarter replacement) { starter() = std::move(replacement); }

bool launch_url(const QString& url) { return starter()(QStringLiteral("xdg-open"), QStringList{url}); }

}  // namespace vuro::xaml::qt

extern "C" {

void vuro_xaml_open_url(const char* url) {
    vuro::xaml::entry_void("vuro_xaml_open_url", [&] {
        auto checked = vuro::url::launchable_program_url(url == nullptr ? std::string_view{} : std::string_view(url));
        if (!checked) return;
        vuro::xaml::qt::launch_url(QString::fromStdString(*checked));
    });
}

}  // extern "C"
