#pragma once
// The calls of a remote-control plug-in library (RemoteControlPlugin.h), each under the
// library's call lock. A call whose function the library does not export returns nothing.

#include "plugins/PluginLibrary.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::plugins {

class RemoteControlLibrary {
public:
    explicit RemoteControlLibrary(std::shared_ptr<PluginLibrary> library) : library_(std::move(library)) {}

    // LoadPluginLibrary(path); throws std::runtime_error when it cannot be loaded.
    static RemoteControlLibrary Load(const std::filesystem::path& path);

    bool Exports(const char* name) const noexcept { return library_->Find(name) != nullptr; }

    std::optional<int> Transmit(std::string_view code) { return SendCode("Transmit", code); }
    std::optional<int> TransmitPronto(std::string_view code) { return SendCode("TransmitPronto", code); }
    // The function's result and the code it wrote (at most 2047 bytes, up to its NUL).
    struct Learned {
        int result;
        std::string code;
    };
    std::optional<Learned> GetCode();
    bool ConfigPlugin() { return CallWithoutArguments("ConfigPlugin"); }
    bool InitPlugin() { return CallWithoutArguments("initPlugin"); }

private:
    // Transmit and TransmitPronto share one signature, as do the functions without arguments.
    std::optional<int> SendCode(const char* function, std::string_view code);
    bool CallWithoutArguments(const char* function);

    std::shared_ptr<PluginLibrary> library_;
};

} // namespace platform::plugins
