/*
 * Loads shared modules at run time and looks up their entry points. A module is sought first
 * relative to the running program, then at its build path; failures come back as text or as a
 * logged warning. No handle is closed here, so a returned entry stays usable.
 */
#include "vuro/base/module.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "vuro/base/log.hpp"

namespace vuro {

namespace {

void* open_module(const ModulePlace& place, int mode, std::string& error) {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed = program.parent_path() / place.from_program;
        if (void* module = dlopen(installed.c_str(), mode)) return module;
    }
    if (void* module = dlopen(place.built, mode)) return module;
    // Describes the latest failure, that of the build path; the first attempt's reason is not
    // reported.
    const char* reason = dlerror();
    error = reason != nullptr ? reason : std::string("the module ") + place.built + " could not be loaded";
    return nullptr;
}

}  // namespace

// Gives a flag to combine into the dlopen mode. If malloc or connect resolves to something other
// than libc's own, a replacement is active, and deep binding would make the module bypass it.
int module_own_libraries_first() {
    void* c_library = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (c_library == nullptr) return 0;
    for (const char* name : {"malloc", "connect"}) {
        if (dlsym(RTLD_DEFAULT, name) != dlsym(c_library, name)) return 0;
    }
    return RTLD_DEEPBIND;
}

void* module_entry(const ModulePlace& place, const char* entry_name, int mode, std::string& error) {
    void* module = open_module(place, mode, error);
    if (module == nullptr) return nullptr;
    void* entry = dlsym(module, entry_name);
    if (entry == nullptr) error = std::string("the module ") + place.built + " has no " + entry_name;
    return entry;
}

void* module_entry_or_warn(const ModulePlace& place, const char* entry_name, int mode, std::string_view target,
                           std::string_view lost) {
    std::string error;
    void* entry = module_entry(place, entry_name, mode, error);
    if (entry == nullptr) log_warn(target, "{}: {}", lost, error);
    return entry;
}

}  // namespace vuro
