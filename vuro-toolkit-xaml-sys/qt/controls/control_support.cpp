#include "control_support.hpp"

#include "common/list_text.hpp"
#include "text.hpp"
#include "theme.hpp"

namespace vuro::xaml::qt {

std::optional<QColor> theme_color(std::string_view key) { return theme_resource_color(key, shell_effective_dark()); }

QStringList option_list(const char* text) {
    QStringList options;
    for (std::string_view line : split_lines(list_text(text))) {
        if (!line.empty()) options.append(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    }
    return options;
}

void install_control_registries(ElementRegistries& registries) {
    install_button_registries(registries);
    install_field_registries(registries);
}

}  // namespace vuro::xaml::qt
