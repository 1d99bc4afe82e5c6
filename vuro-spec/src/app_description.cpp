/*
 * Hands out an application description whose fields all hold their defaults.
 */
#include "vuro/spec/app_description.hpp"

namespace vuro {

AppDescription spec_app_default() { return AppDescription{}; }

}  // namespace vuro
