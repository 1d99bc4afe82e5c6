/*
 * Ties toolkit handles to Qt widgets and decides when a widget dies. Handles to one widget share a
 * single reference, found through a table keyed by widget address. When the last reference goes, a
 * widget without a parent is disposed of, while one inside a parent stays with it. The rest
 * classifies widgets and keeps their wished visibility in dynamic properties on the widget itself.
 */
#include "elements.hpp"

#include <unordered_map>

#include <QLabel>
#include <QVariant>

#include "canvas_widget.hpp"
#include "first_focus.hpp"
#include "focus_news.hpp"
#include "vuro/base/panic.hpp"

namespace vuro::xaml::qt {

namespace {

constexpr const char* hidden_property = "vuro_hidden";

// Weak entries, so the table keeps no reference alive. An address can be reused after a widget is
// deleted, so lookups also compare the reference's own widget.
std::unordered_map<const QWidget*, std::weak_ptr<ElementRef>>& live_refs() {
    static std::unordered_map<const QWidget*, std::weak_ptr<ElementRef>> refs;
    return refs;
}

void take_out_held_descendants(QWidget* widget) {
    for (QObject* child : widget->children()) {
        if (!child->isWidgetType()) continue;
        auto* child_widget = static_cast<QWidget*>(child);
        if (is_held(child_widget)) {
            child_widget->setParent(nullptr);
            continue;
        }
        take_out_held_descendants(child_widget);
    }
}

}  // namespace

ElementRef::~ElementRef() {
    auto& refs = live_refs();
    // The entry may already belong to a newer reference for a widget at the same address; only an
    // expired one is erased.
    if (auto it = refs.find(key_); it != refs.end() && it->second.expired()) refs.erase(it);
    QWidget* widget = widget_.data();
    if (widget != nullptr && widget->parentWidget() == nullptr) dispose_widget(widget);
}

std::shared_ptr<ElementRef> element_ref(QWidget* widget) {
    auto& slot = live_refs()[widget];
    // A reference left by a deleted widget at the same address is not this widget's.
    if (auto ref = slot.lock(); ref && ref->widget() == widget) return ref;
    auto ref = std::make_shared<ElementRef>(widget);
    slot = ref;
    return ref;
}

// Looks up with find, since operator[] would add an entry for every widget asked about.
bool is_held(const QWidget* widget) {
    auto& refs = live_refs();
    auto it = refs.find(widget);
    if (it == refs.end()) return false;
    auto ref = it->second.lock();
    return ref && ref->widget() == widget;
}

VuroXamlHandle new_handle(QWidget* widget) {
    if (widget == nullptr) vuro::panic("no element to hand out");
    return new VuroXamlHandleRecord{element_ref(widget), 0};
}

QWidget* widget_of(VuroXamlHandle handle) {
    if (handle == nullptr) vuro::panic("null element handle");
    QWidget* widget = handle->element ? handle->element->widget() : nullptr;
    if (widget == nullptr) vuro::panic("the handle's element is gone");
    return widget;
}

void dispose_widget(QWidget* widget) {
    if (widget == nullptr) return;
    take_out_held_descendants(widget);
    const KeyboardTakenAway away(widget);
    widget->hide();
    widget->setParent(nullptr);
    // Deferred: the widget may be in the middle of delivering the event whose
    // callback released it.
    widget->deleteLater();
}

void apply_visibility(QWidget* widget) {
    // Showing a parentless widget would open it as a window of its own; the wish stays in the
    // property until a later call finds a parent.
    if (widget->parentWidget() == nullptr) return;
    widget->setVisible(element_visible(widget));
}

void set_element_visible(QWidget* widget, bool visible) {
    widget->setProperty(hidden_property, !visible);
    apply_visibility(widget);
    if (visible) first_focus_content_changed(widget);
}

// A widget never given the property reads as false here, so it counts as visible.
bool element_visible(const QWidget* widget) { return !widget->property(hidden_property).toBool(); }

// An 80 by 30 button inside a page of size 0 by 0 is out of sight. The window's own size is not
// looked at.
bool placed_out_of_sight(const QWidget* widget) {
    for (const QWidget* around = widget; around != nullptr && !around->isWindow(); around = around->parentWidget()) {
        if (around->width() <= 0 || around->height() <= 0) return true;
    }
    return false;
}

ElementKind element_kind(const QWidget* widget) {
    if (dynamic_cast<const CanvasWidget*>(widget) != nullptr) return ElementKind::Panel;
    if (dynamic_cast<const QLabel*>(widget) != nullptr) return ElementKind::TextBlock;
    if (widget->property(control_property).toBool()) return ElementKind::Control;
    // Matches plain QWidget and subclasses without Q_OBJECT, which share its meta-object; the
    // control mark is therefore tested first.
    if (widget->metaObject() == &QWidget::staticMetaObject) return ElementKind::Panel;
    return ElementKind::Control;
}

// Narrower than ElementKind::Panel: a plain QWidget without the child host mark is of that kind,
// yet is refused here.
bool is_panel(const QWidget* widget) {
    return dynamic_cast<const CanvasWidget*>(widget) != nullptr || widget->property(child_host_property).toBool();
}

ElementRegistries& element_registries() {
    static ElementRegistries registries = [] {
        ElementRegistries table;
        install_container_registries(table);
        install_control_registries(table);
        return table;
    }();
    return registries;
}

}  // namespace vuro::xaml::qt
