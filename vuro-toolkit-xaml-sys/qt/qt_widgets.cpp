#include "vuro/xaml/qt_widgets.hpp"

#include "elements.hpp"

VuroXamlHandle vuro_xaml_wrap_widget(QWidget* widget) { return vuro::xaml::qt::new_handle(widget); }

QWidget* vuro_xaml_handle_widget(VuroXamlHandle handle) {
    if (handle == nullptr || !handle->element) return nullptr;
    return handle->element->widget();
}
