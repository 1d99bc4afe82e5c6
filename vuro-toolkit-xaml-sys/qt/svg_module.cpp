/*
 * Keeps the looked-up table in a function static, so later calls return the first call's result, a
 * null one included.
 */
#include "svg_module.hpp"

#include <dlfcn.h>

#include "vuro/base/module.hpp"

namespace vuro::xaml::qt {

const SvgApi* svg_api() {
    static const SvgApi* const api =
        module_table<SvgApi>({VURO_XAML_SVG_MODULE_FROM_PROGRAM, VURO_XAML_SVG_MODULE_BUILT}, "vuro_xaml_svg_api",
                             RTLD_LAZY | RTLD_LOCAL, "vuro_xaml::svg", "symbol paths are not drawn");
    return api;
}

}  // namespace vuro::xaml::qt
