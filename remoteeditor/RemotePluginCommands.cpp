/*
 * Each command loads the selected plug-in library afresh through Load, calls one entry point on it
 * and reports failures in an error box through FPrompts. A missing library path and a load that
 * throws std::runtime_error both give the same "Unable to load plugin" box, and the command then
 * stops.
 */
#include "RemotePluginCommands.h"

#include <stdexcept>

using platform::plugins::RemoteControlLibrary;

// Only std::runtime_error from loading is caught here; any other exception reaches the caller.
std::optional<RemoteControlLibrary> RemotePluginCommands::Load(const TRemPlugin& plugin) {
    if (const auto path = PluginLibraryPath(FPluginsPath, plugin.Plugin)) {
        try {
            return RemoteControlLibrary::Load(*path);
        } catch (const std::runtime_error&) {
        }
    }
    ShowError("Unable to load plugin");
    return std::nullopt;
}

void RemotePluginCommands::TestCode(const TRemPlugin& plugin, const std::string& code) {
    auto library = Load(plugin);
    if (library && !library->Transmit(code))
        ShowError("Transmit function not found in plugin");
}

// There are three ways to get no code. With no library, the load error box has already been shown.
// With no GetCode, a box is shown. A nonzero result gives nothing, with no box.
std::optional<std::string> RemotePluginCommands::LearnCode(const TRemPlugin& plugin) {
    auto library = Load(plugin);
    if (!library)
        return std::nullopt;
    const auto learned = library->GetCode();
    if (!learned) {
        ShowError("Learn function not found in plugin");
        return std::nullopt;
    }
    if (learned->result != 0)
        return std::nullopt;
    return learned->code;
}

void RemotePluginCommands::Configure(const TRemPlugin& plugin) {
    auto library = Load(plugin);
    if (library && !library->ConfigPlugin())
        ShowError("Configure function not found in plugin");
}

void RemotePluginCommands::ShowError(const std::string& text) { platform::desktop::ShowErrorBox(FPrompts, text); }
