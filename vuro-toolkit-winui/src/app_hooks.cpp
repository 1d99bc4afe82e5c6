/*
 * Holds one set of application hooks per thread, so hooks set on one thread are not seen from
 * another.
 */
#include "vuro/toolkit/app_hooks.hpp"

#include "vuro/base/ref_cell.hpp"
#include "vuro/base/thread_local.hpp"

namespace vuro {
namespace {
struct AppHooksTag {};
using Hooks = ThreadLocal<ToolkitAppHooks, AppHooksTag>;
}  // namespace

void tk_app_hooks_set(ToolkitAppHooks hooks) { Hooks::get() = std::move(hooks); }
const ToolkitAppHooks& tk_app_hooks() { return Hooks::get(); }

}  // namespace vuro
