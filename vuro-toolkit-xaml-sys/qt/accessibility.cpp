#include "accessibility.hpp"

#include <vector>

#include <QAbstractButton>
#include <QWidget>

#include "common/accessibility_roles.hpp"
#include "common/contain.hpp"
#include "desktop_settings.hpp"
#include "elements.hpp"
#include "host_window.hpp"
#include "text.hpp"
#include "vuro/xaml/accessibility.h"

namespace vuro::xaml::qt {

namespace {

constexpr std::size_t announcements_kept = 64;

std::deque<Announcement>& announcement_log() {
    static std::deque<Announcement> log;
    return log;
}

bool non_empty(const char* text) { return text != nullptr && text[0] != '\0'; }

void set_accessibility(VuroXamlHandle handle, const char* name, const char* help, const char* status,
                       std::int32_t role, std::int32_t heading_level, bool hidden) {
    if (handle == nullptr || !handle->element || handle->element->widget() == nullptr) return;
    QWidget* widget = handle->element->widget();
    if (non_empty(name)) widget->setAccessibleName(shell_utf8_to_qstring(name));
    handle->flags = (handle->flags & ~std::uint64_t{0xFF}) | (non_empty(name) ? 1u : 0u);
    if (non_empty(help)) widget->setAccessibleDescription(shell_utf8_to_qstring(help));
    if (non_empty(status)) widget->setProperty(a11y_status_property, shell_utf8_to_qstring(status));
    if (role == heading_role) {
        widget->setProperty(a11y_heading_property, clamp_heading_level(heading_level));
    } else if (const std::string_view type = role_control_type(role); !type.empty()) {
        widget->setProperty(a11y_control_type_property, QString::fromUtf8(type.data(), type.size()));
    }
    if (hidden) widget->setProperty(a11y_hidden_property, true);
}

}  // namespace

const std::deque<Announcement>& announcements() { return announcement_log(); }
void clear_announcements() { announcement_log().clear(); }

void shell_label_add_tab_button(QWidget* tab_view, const QString& label) {
    std::vector<QWidget*> stack{tab_view};
    while (!stack.empty()) {
        QWidget* widget = stack.back();
        stack.pop_back();
        if (qobject_cast<QAbstractButton*>(widget) != nullptr && widget->objectName() == QLatin1String("AddButton")) {
            widget->setAccessibleName(label);
            widget->setToolTip(label);
            return;
        }
        for (QObject* child : widget->children()) {
            if (child->isWidgetType()) stack.push_back(static_cast<QWidget*>(child));
        }
    }
}

}  // namespace vuro::xaml::qt

extern "C" {

void vuro_xaml_set_accessibility(VuroXamlHandle handle, const char* name, const char* help, const char* status,
                                 int32_t role, int32_t heading_level, int32_t hidden) {
    vuro::xaml::entry_void("vuro_xaml_set_accessibility", [&] {
        vuro::xaml::qt::set_accessibility(handle, name, help, status, role, heading_level, hidden != 0);
    });
}

void vuro_xaml_announce(const char* text, int32_t important) {
    vuro::xaml::entry_void("vuro_xaml_announce", [&] {
        using namespace vuro::xaml::qt;
        if (text == nullptr || text[0] == '\0') return;
        HostWindow* host = main_window();
        if (host == nullptr || !host->root || host->root->widget() == nullptr) return;
        auto& log = announcement_log();
        log.push_back({text, important != 0});
        if (log.size() > announcements_kept) log.pop_front();
    });
}

int32_t vuro_xaml_reduce_motion(void) {
    return vuro::xaml::entry("vuro_xaml_reduce_motion", 0,
                             [] { return vuro::xaml::qt::desktop_reduces_motion() ? 1 : 0; });
}

}  // extern "C"
