// File and folder pickers: Qt's own file dialog (never the desktop's, so
// they behave the same everywhere and tests can drive them), window-modal
// and shown without blocking. Each answers once: the picked paths, or no
// answer when cancelled, dismissed or impossible to show.

#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>

#include "common/contain.hpp"
#include "common/presentation_answers.hpp"
#include "controls/control_support.hpp"
#include "presentations.hpp"
#include "text.hpp"
#include "top_level.hpp"
#include "vuro/xaml/presentations.h"

namespace vuro::xaml::qt {

namespace {

// Open and OpenMany share one setup branch and differ only in file mode. Only Save uses a
// suggested name, and Folder uses no filters.
enum class PickerKind { Open, OpenMany, Save, Folder };

QString patterns_of(const FileFilter& filter) {
    QStringList patterns;
    // Patterns "png" and "jpg" become "*.png *.jpg", the space-separated form Qt reads between the
    // parentheses of a name filter.
    for (const std::string& pattern : filter.patterns)
        patterns << QStringLiteral("*.") + QString::fromStdString(pattern);
    return patterns.join(' ');
}

// The open picker lists every pattern of every filter as one choice.
QStringList open_filters(const std::vector<FileFilter>& filters) {
    QStringList patterns;
    for (const FileFilter& filter : filters) {
        if (!filter.patterns.empty()) patterns << patterns_of(filter);
    }
    if (patterns.isEmpty()) return {QStringLiteral("* (*)")};
    // Filters holding "png", "jpg" and "gif" give the single choice "(*.png *.jpg *.gif)"; the
    // filters' names are not shown.
    return {QStringLiteral("(%1)").arg(patterns.join(' '))};
}

// The save picker offers each filter with patterns as a named choice.
QStringList save_filters(const std::vector<FileFilter>& filters) {
    QStringList choices;
    for (const FileFilter& filter : filters) {
        if (filter.patterns.empty()) continue;
        // Both texts go into one arg call, so a "%2" inside a filter's name is kept as text and
        // not replaced. A filter "Images" with "png" reads "Images (*.png)".
        choices << QStringLiteral("%1 (%2)").arg(QString::fromStdString(filter.name), patterns_of(filter));
    }
    if (choices.isEmpty()) return {QStringLiteral("Any (*)")};
    return choices;
}

void present_picker(std::uint64_t request, PickerKind kind, const char* filters, const char* suggested_name,
                    VuroXamlWindow* window) {
    // The request is made pending before the owner is looked up, because the early exit below
    // already answers it.
    pending_requests().add(request);
    VuroXamlWindow* record = live_record(window);
    QWidget* owner = record != nullptr ? record->window.data() : nullptr;
    if (owner == nullptr) {
        finish_presentation(request, {});
        return;
    }
    auto* picker = new QFileDialog(owner);
    // Nobody deletes the picker by hand: it goes when it closes, or with the owner that is its
    // parent.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // Set ahead of the other properties: ruling out the native dialog makes Qt build its own
    // widgets, and the search for the name field below needs them.
    picker->setOption(QFileDialog::DontUseNativeDialog);
    picker->setWindowModality(Qt::WindowModal);
    picker->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Qt builds the name field, which starts empty but for a save's suggested
    // name; its caret starts where the layer's own fields start theirs.
    if (auto* name = picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        side_empty_caret_by_direction(*name);
    // A folder picker passes null filters, and its branch below never reads the result.
    const auto parsed = parse_file_filters(filters);
    switch (kind) {
        case PickerKind::Open:
        case PickerKind::OpenMany:
            picker->setFileMode(kind == PickerKind::Open ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
            picker->setNameFilters(open_filters(parsed));
            break;
        case PickerKind::Save:
            picker->setAcceptMode(QFileDialog::AcceptSave);
            picker->setFileMode(QFileDialog::AnyFile);
            picker->setNameFilters(save_filters(parsed));
            if (suggested_name != nullptr && suggested_name[0] != '\0')
                picker->selectFile(shell_utf8_to_qstring(suggested_name));
            break;
        case PickerKind::Folder:
            picker->setFileMode(QFileDialog::Directory);
            picker->setOption(QFileDialog::ShowDirsOnly);
            break;
    }
    // Accepting, cancelling and a reject from vuro_xaml_dismiss all end here. The entry is removed
    // before the answer goes out, so whatever the answer sets off no longer finds this dialog
    // under the request.
    QObject::connect(picker, &QFileDialog::finished, picker, [request, picker](int result) {
        presentations().remove(request);
        std::vector<std::string> paths;
        if (result == QDialog::Accepted) {
            for (const QString& path : picker->selectedFiles()) paths.push_back(shell_qstring_to_utf8(path));
        }
        const std::string text = join_paths(paths);
        // A rejected picker leaves the list empty, so the joined text is empty too and the answer
        // is the same default one that a missing owner gives.
        finish_presentation(request, text.empty() ? PresentAnswer{} : PresentAnswer{3, 0, text});
    });
    // Registered before it is shown, so the picker can be dismissed by its request as soon as it
    // is open. The open call returns at once; the answer comes later through the finished handler.
    presentations().add(request, picker);
    picker->open();
}

void start_picker(std::string_view name, std::uint64_t request, PickerKind kind, const char* filters,
                  const char* suggested_name, VuroXamlWindow* window) {
    // True means only that present_picker ran to its end. That includes the case without an owner,
    // which has already been answered and must not be answered again below.
    const bool started = vuro::contain(log_target, name, false, [&] {
        present_picker(request, kind, filters, suggested_name, window);
        return true;
    });
    if (started) return;
    // The failure may have come before or after the picker was registered; removing a request that
    // has no entry does nothing.
    presentations().remove(request);
    finish_presentation(request, {});
}

}  // namespace

}  // namespace vuro::xaml::qt

extern "C" {

void vuro_xaml_present_file_open(uint64_t request, const char*, const char* filters, int32_t multiple,
                                 VuroXamlWindow* window) {
    using namespace vuro::xaml::qt;
    // Any nonzero value, negative ones included, allows several files to be picked.
    start_picker("vuro_xaml_present_file_open", request, multiple != 0 ? PickerKind::OpenMany : PickerKind::Open,
                 filters, nullptr, window);
}

void vuro_xaml_present_file_save(uint64_t request, const char*, const char* suggested_name, const char* filters,
                                 VuroXamlWindow* window) {
    using namespace vuro::xaml::qt;
    start_picker("vuro_xaml_present_file_save", request, PickerKind::Save, filters, suggested_name, window);
}

void vuro_xaml_present_folder_open(uint64_t request, const char*, VuroXamlWindow* window) {
    using namespace vuro::xaml::qt;
    start_picker("vuro_xaml_present_folder_open", request, PickerKind::Folder, nullptr, nullptr, window);
}

}  // extern "C"
