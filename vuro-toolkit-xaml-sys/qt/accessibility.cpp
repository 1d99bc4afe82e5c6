#include "accessibility.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDynamicPropertyChangeEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include "common/accessibility_roles.hpp"
#include "common/accessible_text.hpp"
#include "common/contain.hpp"
#include "controls/list_accessibility.hpp"
#include "desktop_settings.hpp"
#include "elements.hpp"
#include "focus_news.hpp"
#include "host_window.hpp"
#include "key_filter.hpp"
#include "text.hpp"
#include "vuro/xaml/accessibility.h"

namespace vuro::xaml::qt {

namespace {

constexpr std::size_t announcements_kept = 64;

constexpr const char* role_property = "vuro_a11y_role";
constexpr const char* heading_property = "vuro_a11y_heading_level";
constexpr const char* status_property = "vuro_a11y_status";
constexpr const char* hidden_property = "vuro_a11y_hidden";
constexpr const char* state_property = "vuro_a11y_state";
constexpr const char* dialog_property = "vuro_a11y_dialog";
constexpr const char* window_property = "vuro_a11y_window";
constexpr const char* link_property = "vuro_a11y_link";
constexpr const char* content_focus_property = "vuro_a11y_content_focus";

// A reader's live-region politeness: polite waits for a pause, assertive
// interrupts.
constexpr int polite = 1;
constexpr int assertive = 2;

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
        case 13: return QAccessible::RadioButton;
        case 14: return QAccessible::List;
        case 15: return QAccessible::ListItem;
        default: return std::nullopt;
    }
}

QString accessible_qstring(const QString& text) { return QString::fromStdString(accessible_text(text.toStdString())); }

// A pane that was given a name, as a sheet's content is by its title.
bool labels_its_content(QAccessible::Role role) {
    return role == QAccessible::StaticText || role == QAccessible::Client || role == QAccessible::Grouping ||
           role == QAccessible::Pane;
}

// How a walk goes on from a node it visited.
enum class WalkOn { Inside, Past, Stop };

// Visits the showing nodes below the interface, depth first, going on from
// each as the visit answers.
template <class Visit>
void walk_showing(const QAccessibleInterface* root, Visit visit) {
    std::vector<const QAccessibleInterface*> stack{root};
    while (!stack.empty()) {
        const QAccessibleInterface* node = stack.back();
        stack.pop_back();
        if (node != root) {
            if (!node->isValid() || node->state().invisible) continue;
            const WalkOn on = visit(*node);
            if (on == WalkOn::Stop) return;
            if (on == WalkOn::Past) continue;
        }
        for (int i = node->childCount() - 1; i >= 0; --i) {
            if (QAccessibleInterface* child = node->child(i)) stack.push_back(child);
        }
    }
}

// The name of the first showing heading below the interface, depth first,
// else of the first showing label or named pane that comes before any
// control (a text after one is content: a list's rows, its empty message);
// empty when there is neither. A list's section headings are its content too.
QString first_heading_or_label(const QAccessibleInterface* root) {
    QString heading;
    QString label;
    bool past_a_control = false;
    walk_showing(root, [&](const QAccessibleInterface& node) {
        const QAccessible::Role role = node.role();
        if (role == QAccessible::Heading) {
            heading = node.text(QAccessible::Name);
            if (!heading.isEmpty()) return WalkOn::Stop;
        } else if (labels_its_content(role) && label.isEmpty() && !past_a_control) {
            label = node.text(QAccessible::Name);
        }
        past_a_control = past_a_control || node.state().focusable;
        return role == QAccessible::List || role == QAccessible::Tree ? WalkOn::Past : WalkOn::Inside;
    });
    return heading.isEmpty() ? label : heading;
}

// What a dialog says after its name: the texts of the showing labels below
// it, depth first, before its first control, but for the one that names it.
QString dialog_message(const QAccessibleInterface* root, const QString& name) {
    QStringList texts;
    bool named = false;
    walk_showing(root, [&](const QAccessibleInterface& node) {
        if (node.state().focusable) return WalkOn::Stop;
        if (node.role() != QAccessible::StaticText) return WalkOn::Inside;
        const QString text = node.text(QAccessible::Name);
        if (!named && text == name) {
            named = true;
        } else if (!text.isEmpty()) {
            texts.append(text);
        }
        return WalkOn::Inside;
    });
    return texts.join(QLatin1Char(' '));
}

// The widget's accessible interface with the layer's semantics in front of
// the one Qt made; everything else is Qt's. Qt's cache owns both. Every text
// it hands out passes through accessible_text, and a name never carries the
// shortcut a menu-like label shows after a tab. An element that answers a
// tap offers it as the press action, as a button does.
class ElementAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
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
    // What lies behind a cover, or out of sight, keeps its content from a
    // reader too, also content that is not widgets (a page, a menu bar's items).
    QAccessibleInterface* child(int index) const override { return out_of_reach() ? nullptr : qt_made_->child(index); }
    int childCount() const override { return out_of_reach() ? 0 : qt_made_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override { return qt_made_->indexOfChild(child); }
    void setText(QAccessible::Text type, const QString& text) override { qt_made_->setText(type, text); }
    QRect rect() const override { return qt_made_->rect(); }
    QColor foregroundColor() const override { return qt_made_->foregroundColor(); }
    QColor backgroundColor() const override { return qt_made_->backgroundColor(); }
    void virtual_hook(int id, void* data) override { qt_made_->virtual_hook(id, data); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return qt_made_->interface_cast(type);
    }

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value) {
            if (QString status = semantics().item_status; !status.isEmpty()) return accessible_qstring(status);
        }
        if (type == QAccessible::Name) {
            const QString name = shown_name();
            if (name.isEmpty() && reads_as_dialog()) return first_heading_or_label(this);
            return QString::fromStdString(accessible_label(name.toStdString()).name);
        }
        const QString shown = qt_made_->text(type);
        // A sheet says its message as it is entered, where a reader meeting
        // its first field would never hear it (a sign-in's host, its failure).
        if (type == QAccessible::Description && shown.isEmpty() && reads_as_dialog())
            return dialog_message(this, text(QAccessible::Name));
        // Qt describes a control by its tooltip when nothing else does, and a
        // bar's button's tooltip is its name: a reader would say it twice.
        if (type == QAccessible::Description && !shown.isEmpty() &&
            accessible_qstring(shown) == text(QAccessible::Name))
            return {};
        if (type == QAccessible::Accelerator && shown.isEmpty())
            return QString::fromStdString(accessible_label(shown_name().toStdString()).shortcut);
        return accessible_qstring(shown);
    }

    QAccessible::Role role() const override {
        if (const std::optional<QAccessible::Role> given = qt_role(semantics().role)) return *given;
        if (reads_as_dialog()) return QAccessible::Dialog;
        if (widget_ != nullptr && widget_->property(link_property).toBool()) return QAccessible::Link;
        // Qt reads a plain widget made a window as a client area, and a
        // reader entering it then announces no window.
        const QAccessible::Role made = qt_made_->role();
        if (made == QAccessible::Client && widget_ != nullptr && widget_->property(window_property).toBool())
            return QAccessible::Window;
        return made;
    }

    QAccessible::State state() const override {
        QAccessible::State state = qt_made_->state();
        if (widget_ == nullptr) return state;
        if (widget_->property(hidden_property).toBool() || out_of_reach() || says_nothing()) state.invisible = true;
        // Qt calls a widget focused while the widget it hands the keyboard
        // on to has it (a dialog's row of buttons, a web view): a reader
        // then reads two controls as focused and may announce both.
        if (widget_->focusProxy() != nullptr && QApplication::focusWidget() != widget_) state.focused = false;
        const std::optional<bool> on = accessible_state(widget_);
        if (!on) return state;
        switch (semantics().role) {
            case tab_role:
            case list_item_role:
            case 10:
                state.selectable = true;
                state.selected = *on;
                break;
            case 2:
            case radio_role:
                state.checkable = true;
                state.checked = *on;
                break;
            default: break;
        }
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = qt_actions() != nullptr ? qt_actions()->actionNames() : QStringList();
        if (answers_tap() && !names.contains(pressAction())) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        if (name == pressAction() && answers_tap()) {
            press_tap_element(widget_);
            return;
        }
        if (qt_actions() != nullptr) qt_actions()->doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        return qt_actions() != nullptr ? qt_actions()->keyBindingsForAction(name) : QStringList();
    }

private:
    // Qt names some controls (a combo box) by their value; a given name holds over it.
    // A field that nothing labels goes by its placeholder, as the desktop's own fields do.
    QString shown_name() const {
        if (widget_ != nullptr && !widget_->accessibleName().isEmpty()) return widget_->accessibleName();
        const QString made = qt_made_->text(QAccessible::Name);
        if (!made.isEmpty()) return made;
        // Qt names a minimised window by its icon text, which no window here
        // has: a reader told of the window going, or finding it among the
        // desktop's, met a nameless frame.
        if (widget_ != nullptr && widget_->isWindow() && widget_->isMinimized()) return widget_->windowTitle();
        if (const auto* line = qobject_cast<const QLineEdit*>(widget_.data())) return line->placeholderText();
        if (const auto* area = qobject_cast<const QPlainTextEdit*>(widget_.data())) return area->placeholderText();
        return made;
    }
    // A text with nothing in it (a count before anything is counted) is not
    // there for a reader, as the desktop's own empty text is not: Qt reads
    // it as a nameless label.
    bool says_nothing() const {
        return qobject_cast<const QLabel*>(widget_.data()) != nullptr && qt_made_->role() == QAccessible::StaticText &&
               shown_name().isEmpty();
    }
    QAccessibleActionInterface* qt_actions() const { return qt_made_->actionInterface(); }
    bool reads_as_dialog() const { return widget_ != nullptr && widget_->property(dialog_property).toBool(); }
    // Behind a cover that holds the keyboard nothing is for a reader either:
    // it would wander into bars no one can see or reach.
    bool covered() const { return cover_in_front_of(widget_) != nullptr; }
    // Nor in what is placed out of sight: a reader would wander into pages no one sees.
    bool out_of_reach() const { return covered() || placed_out_of_sight(widget_); }
    bool answers_tap() const { return widget_ != nullptr && element_has_tap(widget_); }

    QPointer<QWidget> widget_;
    QAccessibleInterface* qt_made_;
};

// Qt makes an interface for a widget once and keeps it for the widget's
// life; the layer's takes its place towards Qt, and the one Qt made, which
// Qt's cache no longer finds by the widget, goes with the widget.
ElementAccessible* wrap_qt_made(QWidget* widget, QAccessibleInterface* qt_made) {
    const QAccessible::Id qt_made_id = QAccessible::uniqueId(qt_made);
    QObject::connect(widget, &QObject::destroyed, [qt_made_id] { QAccessible::deleteAccessibleInterface(qt_made_id); });
    return new ElementAccessible(widget, qt_made);
}

void ensure_element_accessible(QWidget* widget) {
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(widget);
    if (current == nullptr || dynamic_cast<ElementAccessible*>(current) != nullptr) return;
    QAccessible::registerAccessibleInterface(wrap_qt_made(widget, current));
}

// Qt lists every top-level window among the application's, and a quick
// widget (of the kind the web view draws with) renders into a window of its
// own that never shows: a reader found a hidden frame named "Offscreen" for
// each. The application's windows are Qt's without those.
class ApplicationAccessible final : public QAccessibleApplication {
public:
    int childCount() const override { return static_cast<int>(windows().size()); }

    QAccessibleInterface* child(int index) const override {
        const std::vector<QAccessibleInterface*> listed = windows();
        return index >= 0 && index < static_cast<int>(listed.size()) ? listed[static_cast<std::size_t>(index)]
                                                                     : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QAccessibleInterface*> listed = windows();
        const auto at = std::find(listed.begin(), listed.end(), child);
        return at == listed.end() ? -1 : static_cast<int>(at - listed.begin());
    }

private:
    static bool renders_out_of_sight(const QAccessibleInterface& window) {
        const auto* shown = qobject_cast<const QWindow*>(window.object());
        return shown != nullptr && !shown->isVisible() && shown->inherits("QQuickWindow");
    }

    std::vector<QAccessibleInterface*> windows() const {
        std::vector<QAccessibleInterface*> listed;
        for (int i = 0, count = QAccessibleApplication::childCount(); i < count; ++i) {
            QAccessibleInterface* window = QAccessibleApplication::child(i);
            if (window != nullptr && !renders_out_of_sight(*window)) listed.push_back(window);
        }
        // Qt leaves popups out, yet gives an open menu the application as
        // its parent: a reader going up from the menu's item found a menu
        // the application did not hold, and one reading the application's
        // windows no open menu at all.
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->type() != Qt::Popup || !window->isVisible()) continue;
            QAccessibleInterface* root = window->accessibleRoot();
            if (root != nullptr && root->object() != nullptr &&
                std::find(listed.begin(), listed.end(), root) == listed.end())
                listed.push_back(root);
        }
        return listed;
    }
};

// Every widget gets the layer's interface when Qt first asks for one, so the
// texts of labels and fields pass through accessible_text too; Qt may ask
// before the widget is an element (a label's text is set as it is made).
// Qt tries the factory installed last first; asking again inside it, with
// this factory stepping aside for that widget, gives the interface Qt would
// have made.
QAccessibleInterface* element_accessible_factory(const QString&, QObject* object) {
    if (object != nullptr && object == qApp) return new ApplicationAccessible;
    static QObject* asking_qt = nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || widget == asking_qt) return nullptr;
    QObject* outer = std::exchange(asking_qt, widget);
    QAccessibleInterface* qt_made = QAccessible::queryAccessibleInterface(widget);
    asking_qt = outer;
    if (qt_made == nullptr || dynamic_cast<ElementAccessible*>(qt_made) != nullptr) return nullptr;
    return wrap_qt_made(widget, qt_made);
}

void notify_state(QWidget* widget, bool checkable, bool on) {
    if (!QAccessible::isActive()) return;
    if (!checkable) return notify_selected(widget, on);
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void set_accessible_state(VuroXamlHandle handle, std::int32_t on) {
    if (handle == nullptr || !handle->element || handle->element->widget() == nullptr) return;
    if (on != 0 && on != 1) return;
    QWidget* widget = handle->element->widget();
    const QVariant before = widget->property(state_property);
    widget->setProperty(state_property, on == 1);
    ensure_element_accessible(widget);
    // An item first marked as not selected has changed nothing a reader knew.
    if (before.isValid() ? before.toBool() == (on == 1) : on == 0) return;
    const std::int32_t role = widget->property(role_property).toInt();
    notify_state(widget, role == 2 || role == radio_role, on == 1);
}

void set_accessibility(VuroXamlHandle handle, const char* name, const char* help, const char* status, std::int32_t role,
                       std::int32_t heading_level, bool hidden) {
    if (handle == nullptr || !handle->element || handle->element->widget() == nullptr) return;
    QWidget* widget = handle->element->widget();
    // The framework gives an element its semantics again whenever a view
    // around it is built anew, most often unchanged; Qt tells a reader of
    // every name or description set, and a reader on the element would
    // hear it said again each time.
    if (non_empty(name)) {
        const QString given = accessible_qstring(shell_utf8_to_qstring(name));
        if (widget->accessibleName() != given) widget->setAccessibleName(given);
    }
    handle->flags = (handle->flags & ~std::uint64_t{0xFF}) | (non_empty(name) ? 1u : 0u);
    if (non_empty(help)) {
        const QString given = accessible_qstring(shell_utf8_to_qstring(help));
        if (widget->accessibleDescription() != given) widget->setAccessibleDescription(given);
    }
    if (non_empty(status)) widget->setProperty(status_property, shell_utf8_to_qstring(status));
    if (qt_role(role)) {
        widget->setProperty(role_property, role);
        widget->setProperty(heading_property, role == heading_role ? clamp_heading_level(heading_level) : 0);
    }
    if (hidden) widget->setProperty(hidden_property, true);
    ensure_element_accessible(widget);
}

// Qt's bridge talks to readers over a bus connection it names "a11y" and
// names each object by its id; a reader finds an event's source only when
// the event comes from that connection under that name. Without a reader
// the bridge is off and nothing is sent (no bus is looked for then).
void tell_reader(QWidget* window, const QString& text, bool important) {
    if (!QAccessible::isActive() || window == nullptr) return;
    const QDBusConnection bridge(QStringLiteral("a11y"));
    if (!bridge.isConnected()) return;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window);
    if (accessible == nullptr) return;
    const QString path =
        QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(accessible));
    QDBusMessage event =
        QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("Announcement"));
    // Readers take the text from the event's data: its kind field, which
    // also carries it, reaches them lower-cased.
    event << text << (important ? assertive : polite) << 0 << QVariant::fromValue(QDBusVariant(text)) << QVariantMap();
    bridge.send(event);
}

}  // namespace

std::optional<bool> accessible_state(const QWidget* widget) {
    const QVariant on = widget->property(state_property);
    if (!on.isValid()) return std::nullopt;
    return on.toBool();
}

bool is_accessible_state_change(const QEvent& event) {
    return event.type() == QEvent::DynamicPropertyChange &&
           static_cast<const QDynamicPropertyChangeEvent&>(event).propertyName() == state_property;
}

std::optional<AccessibleSemantics> accessible_semantics(QWidget* widget) {
    const auto* accessible = dynamic_cast<ElementAccessible*>(QAccessible::queryAccessibleInterface(widget));
    if (accessible == nullptr) return std::nullopt;
    return accessible->semantics();
}

// The element factory is installed last, so Qt asks it first and it puts
// its interface in front of the list's too.
void notify_selected(QObject* item, bool selected) {
    if (!QAccessible::isActive() || item == nullptr) return;
    // The desktop bridge passes a selected item on as a selection event
    // only; a state change naming "selected" never reaches a reader.
    QAccessibleEvent event(item, selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    QAccessible::updateAccessibility(&event);
}

void notify_covered_behind(QWidget* cover, bool shown) {
    if (!QAccessible::isActive() || !cover->window()->isVisible()) return;
    // What lies behind is the cover's siblings and those of every widget around it.
    for (QWidget* around = cover; !around->isWindow() && around->parentWidget() != nullptr;
         around = around->parentWidget()) {
        for (QObject* object : around->parentWidget()->children()) {
            auto* behind = qobject_cast<QWidget*>(object);
            if (behind == nullptr || behind == around || behind->isWindow() || !behind->isVisible()) continue;
            QAccessibleEvent event(behind, shown ? QAccessible::ObjectHide : QAccessible::ObjectShow);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void notify_placed_out_of_sight(QWidget* widget, bool out_of_sight) {
    if (!QAccessible::isActive() || !widget->isVisible()) return;
    QAccessibleEvent event(widget, out_of_sight ? QAccessible::ObjectHide : QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}

void notify_text_said(QWidget* text, bool says_something) {
    if (!QAccessible::isActive() || !text->isVisible()) return;
    QAccessibleEvent event(text, says_something ? QAccessible::ObjectShow : QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&event);
}

void install_element_accessibility() {
    install_list_accessibility();
    QAccessible::installFactory(element_accessible_factory);
    install_screen_extents();
    follow_reader_switch();
}

void set_accessible_role(QWidget* widget, std::int32_t role) {
    if (!qt_role(role)) return;
    widget->setProperty(role_property, role);
    ensure_element_accessible(widget);
}

void set_accessible_window(QWidget* window) {
    window->setProperty(window_property, true);
    ensure_element_accessible(window);
}

void set_accessible_link(QWidget* label, bool link) {
    if (label->property(link_property).toBool() == link) return;
    label->setProperty(link_property, link);
    ensure_element_accessible(label);
}

void set_accessible_dialog(QWidget* widget) {
    widget->setProperty(dialog_property, true);
    ensure_element_accessible(widget);
}

void set_focus_in_content(QWidget* widget) {
    if (widget->property(content_focus_property).toBool()) return;
    widget->setProperty(content_focus_property, true);
    set_focus_news(widget, FocusNews::focused_part);
    follow_content_replacement(widget);
    // Such a widget's library may install an accessibility factory of its
    // own as it makes its first one, which Qt would then ask first: the
    // layer's goes in front again, so its widgets read as the layer's.
    QAccessible::removeFactory(element_accessible_factory);
    QAccessible::installFactory(element_accessible_factory);
}

void set_accessible_hidden(QWidget* widget) {
    widget->setProperty(hidden_property, true);
    ensure_element_accessible(widget);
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

void vuro_xaml_set_accessible_state(VuroXamlHandle handle, int32_t on) {
    vuro::xaml::entry_void("vuro_xaml_set_accessible_state", [&] { vuro::xaml::qt::set_accessible_state(handle, on); });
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
        tell_reader(host->window, accessible_qstring(shell_utf8_to_qstring(text)), important != 0);
    });
}

int32_t vuro_xaml_reduce_motion(void) {
    return vuro::xaml::entry("vuro_xaml_reduce_motion", 0,
                             [] { return vuro::xaml::qt::desktop_reduces_motion() ? 1 : 0; });
}

}  // extern "C"
