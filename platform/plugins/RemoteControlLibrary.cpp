#include "plugins/RemoteControlLibrary.h"

#include "plugins/RemoteControlPlugin.h"

#include <array>
#include <cstring>

namespace platform::plugins {
namespace {

template <class Function>
Function Lookup(const PluginLibrary& library, const char* name) {
    return reinterpret_cast<Function>(library.Find(name));
}

} // namespace

RemoteControlLibrary RemoteControlLibrary::Load(const std::filesystem::path& path) {
    return RemoteControlLibrary(LoadPluginLibrary(path));
}

std::optional<int> RemoteControlLibrary::Transmit(std::string_view code) {
    const auto function = Lookup<TransmitFunction>(*library_, "Transmit");
    if (function == nullptr)
        return std::nullopt;
    const std::string text(code); // NUL-terminated for the plug-in
    const auto lock = library_->LockCalls();
    return function(text.c_str());
}

std::optional<int> RemoteControlLibrary::TransmitPronto(std::string_view code) {
    const auto function = Lookup<TransmitProntoFunction>(*library_, "TransmitPronto");
    if (function == nullptr)
        return std::nullopt;
    const std::string text(code);
    const auto lock = library_->LockCalls();
    return function(text.c_str());
}

std::optional<RemoteControlLibrary::Learned> RemoteControlLibrary::GetCode() {
    const auto function = Lookup<GetCodeFunction>(*library_, "GetCode");
    if (function == nullptr)
        return std::nullopt;
    std::array<char, HALVIK_REMOTE_CODE_BUFFER> buffer{};
    int result;
    {
        const auto lock = library_->LockCalls();
        result = function(buffer.data());
    }
    // A plug-in that fills the whole buffer still gives a bounded string.
    return Learned{result, std::string(buffer.data(), strnlen(buffer.data(), buffer.size() - 1))};
}

bool RemoteControlLibrary::ConfigPlugin() {
    const auto function = Lookup<ConfigPluginFunction>(*library_, "ConfigPlugin");
    if (function == nullptr)
        return false;
    const auto lock = library_->LockCalls();
    function();
    return true;
}

bool RemoteControlLibrary::InitPlugin() {
    const auto function = Lookup<InitPluginFunction>(*library_, "initPlugin");
    if (function == nullptr)
        return false;
    const auto lock = library_->LockCalls();
    function();
    return true;
}

} // namespace platform::plugins
