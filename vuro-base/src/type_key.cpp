/*
 * Turns a type key's type information into a readable name, or the raw name where demangling
 * fails.
 */
#include "vuro/base/type_key.hpp"

#include <cxxabi.h>

#include <cstdlib>

namespace vuro {

std::string TypeKey::name() const {
    int status = 0;
    char* demangled = abi::__cxa_demangle(tag_->info->name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && demangled) ? demangled : tag_->info->name();
    // The demangler's buffer comes from malloc; free accepts the null left by a failure.
    std::free(demangled);
    return out;
}

}  // namespace vuro
