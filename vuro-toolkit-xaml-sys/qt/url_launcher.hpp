// Hands a checked link to the desktop: the program and its one argument,
// started detached without a shell. Tests replace the starter.
#pragma once

#include <QString>
#include <QStringList>

#include "vuro/base/callables.hpp"

namespace vuro::xaml::qt {

using ProgramStarter = vuro::SharedFn<bool(const QString& program, const QStringList& arguments)>;

// The starter in use; by default QProcess::startDetached of "xdg-open".
void set_program_starter(ProgramStarter starter);

// Passes the URL as the single argument of the desktop's opener; answers whether it started.
bool launch_url(const QString& url);

}  // namespace vuro::xaml::qt
