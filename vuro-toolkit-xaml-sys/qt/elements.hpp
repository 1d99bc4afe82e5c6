// Elements and their handles on Qt. An element is a QWidget. Every handle
// record and every window record that refers to a widget shares one
// ElementRef for it; a widget is deleted only when no ElementRef holds it
// and no parent widget does. Deleting a widget first takes out the
// descendants that are still held, so a handle never outlives its widget
// because an ancestor went away.
#pragma once

#include <cstdint>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "common/element_registries.hpp"
#include "vuro/xaml/types.h"

namespace vuro::xaml::qt {
class ElementRef;
}

// A handle: one shared reference to the element and the flag word whose low
// byte records that an accessible name was given.
struct VuroXamlHandleRecord {
    std::shared_ptr<vuro::xaml::qt::ElementRef> element;
    std::uint64_t flags = 0;
};

namespace vuro::xaml::qt {

class ElementRef {
public:
    explicit ElementRef(QWidget* widget) : key_(widget), widget_(widget) {}
    ~ElementRef();
    ElementRef(const ElementRef&) = delete;
    ElementRef& operator=(const ElementRef&) = delete;

    QWidget* widget() const { return widget_.data(); }

private:
    const QWidget* key_;
    QPointer<QWidget> widget_;
};

// The shared reference of a widget: the live one, or a new one.
std::shared_ptr<ElementRef> element_ref(QWidget* widget);

// Whether a handle or a window record holds the widget.
bool is_held(const QWidget* widget);

// A new handle record for the widget.
VuroXamlHandle new_handle(QWidget* widget);

// The widget behind a handle; stops when the handle is null or its widget is gone.
QWidget* widget_of(VuroXamlHandle handle);

// Deletes a widget that nothing holds any more, keeping its held descendants.
void dispose_widget(QWidget* widget);

// Shows or hides the widget as its element's visibility says; a widget
// without a parent is never shown as a window of its own.
void apply_visibility(QWidget* widget);
void set_element_visible(QWidget* widget, bool visible);
bool element_visible(const QWidget* widget);

// Whether the framework placed the widget, or a widget around it, at zero
// size, as it keeps the content of the tabs not selected rather than hiding
// it. Qt calls such a widget shown, and everything in it.
bool placed_out_of_sight(const QWidget* widget);

// What kind of platform element a widget stands for.
enum class ElementKind { Panel, TextBlock, Control };
// Set on composite controls built from a plain widget, so they count as controls.
inline constexpr const char* control_property = "vuro_control";
// Set on a wrapped widget that holds child elements as a panel does.
inline constexpr const char* child_host_property = "vuro_child_host";
ElementKind element_kind(const QWidget* widget);
bool is_panel(const QWidget* widget);

// The per-element registries that releasing a handle empties, in order,
// filled on first use by the owners' installers below.
ElementRegistries& element_registries();
void install_container_registries(ElementRegistries& registries);
void install_control_registries(ElementRegistries& registries);

}  // namespace vuro::xaml::qt
