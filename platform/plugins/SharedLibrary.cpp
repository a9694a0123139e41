/*
 * Wraps a dlopen handle. The constructor loads the library or throws with the loader's text, and
 * the destructor and move assignment close any handle held.
 */
#include "plugins/SharedLibrary.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace platform::plugins {

SharedLibrary::SharedLibrary(const std::filesystem::path& path)
    // RTLD_LOCAL keeps one plug-in's symbols from answering another's lookups.
    : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
        const char* error = dlerror();
        throw std::runtime_error(error != nullptr ? error : "cannot load " + path.string());
    }
}

SharedLibrary::~SharedLibrary() {
    if (handle_ != nullptr)
        dlclose(handle_);
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr)
            dlclose(handle_);
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

void* SharedLibrary::Find(const char* name) const noexcept {
    // Clears any earlier loader error before the lookup.
    dlerror();
    return dlsym(handle_, name);
}

} // namespace platform::plugins
