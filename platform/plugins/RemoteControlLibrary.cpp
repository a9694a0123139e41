/*
 * Looks up a plug-in's exported function by name on each call and runs it while holding the
 * library's call lock, so calls from several threads run one at a time.
 */
#include "plugins/RemoteControlLibrary.h"

#include "plugins/RemoteControlPlugin.h"

#include <array>
#include <cstring>

namespace platform::plugins {
namespace {

template <class Function>
Function Lookup(const PluginLibrary& library, const char* name) {
    // A missing symbol stays a null pointer, which each caller checks before calling.
    return reinterpret_cast<Function>(library.Find(name));
}

} // namespace

RemoteControlLibrary RemoteControlLibrary::Load(const std::filesystem::path& path) {
    return RemoteControlLibrary(LoadPluginLibrary(path));
}

std::optional<int> RemoteControlLibrary::SendCode(const char* function, std::string_view code) {
    const auto send = Lookup<TransmitFunction>(*library_, function);
    if (send == nullptr)
        return std::nullopt;
    // Copied before the lock is taken, so the lock is held only for the plug-in call.
    const std::string text(code); // NUL-terminated for the plug-in
    const auto lock = library_->LockCalls();
    return send(text.c_str());
}

bool RemoteControlLibrary::CallWithoutArguments(const char* function) {
    const auto call = Lookup<ConfigPluginFunction>(*library_, function);
    if (call == nullptr)
        return false;
    const auto lock = library_->LockCalls();
    call();
    return true;
}

std::optional<RemoteControlLibrary::Learned> RemoteControlLibrary::GetCode() {
    const auto function = Lookup<GetCodeFunction>(*library_, "GetCode");
    if (function == nullptr)
        return std::nullopt;
    // Zeroed, as the plug-in contract promises a buffer that is all zero on entry.
    std::array<char, HALVIK_REMOTE_CODE_BUFFER> buffer{};
    int result;
    {
        // The lock covers only the call; the string is built after it is released.
        const auto lock = library_->LockCalls();
        result = function(buffer.data());
    }
    // A plug-in that fills the whole buffer still gives a bounded string.
    return Learned{result, std::string(buffer.data(), strnlen(buffer.data(), buffer.size() - 1))};
}

} // namespace platform::plugins
