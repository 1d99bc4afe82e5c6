#include "svg_module.hpp"

#include <dlfcn.h>

#include <string>
#include <string_view>

#include "vuro/base/log.hpp"
#include "vuro/base/module.hpp"

namespace vuro::xaml::qt {
namespace {

constexpr std::string_view kSvgTarget = "vuro_xaml::svg";

const SvgApi* load_svg_module() {
    std::string error;
    auto entry =
        reinterpret_cast<VuroXamlSvgEntry>(module_entry({VURO_XAML_SVG_MODULE_FROM_PROGRAM, VURO_XAML_SVG_MODULE_BUILT},
                                                        "vuro_xaml_svg_api", RTLD_LAZY | RTLD_LOCAL, error));
    if (entry == nullptr) {
        log_warn(kSvgTarget, "symbol paths are not drawn: {}", error);
        return nullptr;
    }
    return entry();
}

}  // namespace

const SvgApi* svg_api() {
    static const SvgApi* const api = load_svg_module();
    return api;
}

}  // namespace vuro::xaml::qt
