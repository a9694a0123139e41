#pragma once
// Owns one dlopen() handle. The constructor throws std::runtime_error with dlerror()'s text
// when the library cannot be loaded; the destructor closes it.

#include <filesystem>

namespace platform::plugins {

class SharedLibrary {
public:
    explicit SharedLibrary(const std::filesystem::path& path);
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The address of the exported symbol `name`, or nullptr when the library has none.
    void* Find(const char* name) const noexcept;

private:
    void* handle_;
};

} // namespace platform::plugins
