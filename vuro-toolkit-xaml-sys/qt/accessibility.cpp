#include "accessibility.hpp"

#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QAccessible>
#include <QPointer>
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

constexpr const char* role_property = "vuro_a11y_role";
constexpr const char* heading_property = "vuro_a11y_heading_level";
constexpr const char* status_property = "vuro_a11y_status";
constexpr const char* hidden_property = "vuro_a11y_hidden";

std::deque<Announcement>& announcement_log() {
    static std::deque<Announcement> log;
    return log;
}

bool non_empty(const char* text) { return text != nullptr && text[0] != '\0'; }

// The role Qt reports for a role code the element was given; none for codes that write nothing.
std::optional<QAccessible::Role> qt_role(std::int32_t code) {
    switch (code) {
        case 1: return QAccessible::Button;
        case 2: return QAccessible::CheckBox;
        case 3: return QAccessible::Slider;
        case 4: return QAccessible::EditableText;
        case heading_role: return QAccessible::Heading;
        case 6: return QAccessible::Graphic;
        case 7: return QAccessible::ProgressBar;
        case 8: return QAccessible::Grouping;
        case 9: return QAccessible::Tree;
        case 10: return QAccessible::TreeItem;
        case 11: return QAccessible::PageTab;
        case 12: return QAccessible::PageTabList;
        default: return std::nullopt;
    }
}

// The widget's accessible interface with the layer's semantics in front of
// the one Qt made; everything else is Qt's. Qt's cache owns both.
class ElementAccessible final : public QAccessibleInterface {
public:
    ElementAccessible(QWidget* widget, QAccessibleInterface* qt_made) : widget_(widget), qt_made_(qt_made) {}

    AccessibleSemantics semantics() const {
        if (widget_ == nullptr) return {};
        return {widget_->property(role_property).toInt(), widget_->property(heading_property).toInt(),
                widget_->property(status_property).toString()};
    }

    bool isValid() const override { return widget_ != nullptr && qt_made_->isValid(); }
    QObject* object() const override { return widget_; }
    QWindow* window() const override { return qt_made_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        return qt_made_->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return qt_made_->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return qt_made_->childAt(x, y); }
    QAccessibleInterface* parent() const override { return qt_made_->parent(); }
    QAccessibleInterface* child(int index) const override { return qt_made_->child(index); }
    int childCount() const override { return qt_made_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override { return qt_made_->indexOfChild(child); }
    void setText(QAccessible::Text type, const QString& text) override { qt_made_->setText(type, text); }
    QRect rect() const override { return qt_made_->rect(); }
    QColor foregroundColor() const override { return qt_made_->foregroundColor(); }
    QColor backgroundColor() const override { return qt_made_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override { return qt_made_->interface_cast(type); }
    void virtual_hook(int id, void* data) override { qt_made_->virtual_hook(id, data); }

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value) {
            if (QString status = semantics().item_status; !status.isEmpty()) return status;
        }
        return qt_made_->text(type);
    }

    QAccessible::Role role() const override { return qt_role(semantics().role).value_or(qt_made_->role()); }

    QAccessible::State state() const override {
        QAccessible::State state = qt_made_->state();
        if (widget_ != nullptr && widget_->property(hidden_property).toBool()) state.invisible = true;
        return state;
    }

private:
    QPointer<QWidget> widget_;
    QAccessibleInterface* qt_made_;
};

// Qt makes an interface for a widget once and keeps it for the widget's
// life; the layer's takes its place towards Qt, and the one Qt made, which
// Qt's cache no longer finds by the widget, goes with the widget.
void ensure_element_accessible(QWidget* widget) {
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(widget);
    if (current == nullptr || dynamic_cast<ElementAccessible*>(current) != nullptr) return;
    const QAccessible::Id qt_made = QAccessible::uniqueId(current);
    QAccessible::registerAccessibleInterface(new ElementAccessible(widget, current));
    QObject::connect(widget, &QObject::destroyed, [qt_made] { QAccessible::deleteAccessibleInterface(qt_made); });
}

void set_accessibility(VuroXamlHandle handle, const char* name, const char* help, const char* status,
                       std::int32_t role, std::int32_t heading_level, bool hidden) {
    if (handle == nullptr || !handle->element || handle->element->widget() == nullptr) return;
    QWidget* widget = handle->element->widget();
    if (non_empty(name)) widget->setAccessibleName(shell_utf8_to_qstring(name));
    handle->flags = (handle->flags & ~std::uint64_t{0xFF}) | (non_empty(name) ? 1u : 0u);
    if (non_empty(help)) widget->setAccessibleDescription(shell_utf8_to_qstring(help));
    if (non_empty(status)) widget->setProperty(status_property, shell_utf8_to_qstring(status));
    if (qt_role(role)) {
        widget->setProperty(role_property, role);
        widget->setProperty(heading_property, role == heading_role ? clamp_heading_level(heading_level) : 0);
    }
    if (hidden) widget->setProperty(hidden_property, true);
    ensure_element_accessible(widget);
}

}  // namespace

std::optional<AccessibleSemantics> accessible_semantics(QWidget* widget) {
    const auto* accessible = dynamic_cast<ElementAccessible*>(QAccessible::queryAccessibleInterface(widget));
    if (accessible == nullptr) return std::nullopt;
    return accessible->semantics();
}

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
