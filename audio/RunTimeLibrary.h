// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <dlfcn.h>

// Looks up a function of a library loaded by LoadForProcess; false when the library lacks it.
template <typename Function> bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Loads a shared library, to stay loaded for the life of the process, and has resolveAll(library)
// look up its functions; false, with the library closed again, when it cannot be loaded or one of
// its functions is missing.
template <typename ResolveAll> bool LoadForProcess(const char* file, ResolveAll&& resolveAll) {
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    if (resolveAll(library))
        return true;
    dlclose(library);
    return false;
}
