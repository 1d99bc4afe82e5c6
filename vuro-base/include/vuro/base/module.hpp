// The program's modules: parts it loads on first use rather than naming as
// libraries it needs, so that their libraries are neither loaded nor bound
// at start. A module is installed beside the program (at a path relative to
// the program's folder) and is found in the build tree too, so the build's
// programs and tests run without an install. Its one entry is a C function
// that returns its table of operations.
#pragma once

#include <string>
#include <string_view>

namespace vuro {

struct ModulePlace {
    const char* from_program;  // relative to the running program's folder
    const char* built;         // where the build tree made it
};

// Opens the module with dlopen's `mode` and answers its entry, or null with
// `error` set when neither place has a module with that entry. A module
// opened is never closed: what it handed out may be called until the end.
void* module_entry(const ModulePlace& place, const char* entry_name, int mode, std::string& error);

// As `module_entry`, but a module that cannot be loaded is logged as a
// warning at `target`: "<lost>: <why>", where `lost` says what the program
// goes without.
void* module_entry_or_warn(const ModulePlace& place, const char* entry_name, int mode, std::string_view target,
                           std::string_view lost);

// The table of operations that the module's entry returns, or null when the
// module cannot be loaded, which is logged as `module_entry_or_warn` does.
template <class Table>
const Table* module_table(const ModulePlace& place, const char* entry_name, int mode, std::string_view target,
                          std::string_view lost) {
    void* entry = module_entry_or_warn(place, entry_name, mode, target, lost);
    return entry != nullptr ? reinterpret_cast<const Table* (*)()>(entry)() : nullptr;
}

// RTLD_DEEPBIND, for a module whose libraries then bind to each other before
// to the program's: a library loaded late otherwise looks each of its symbols
// up through every library the program started with first, though most are
// its own or its neighbours'. Zero where an allocator or connect() is put
// ahead of C's (a sanitizer's, or a preloaded one): searched first, C would
// take the module's calls past it, with memory and sockets passing between
// both.
int module_own_libraries_first();

}  // namespace vuro
