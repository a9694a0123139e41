#pragma once
// Remote-control plug-ins: a descriptor Plugins/<name>.cfg of "name=value" lines names each
// plug-in and its library (a shared object under Plugins/, see plugins/RemoteControlPlugin.h).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TRemPlugin {
public:
    // Reads the descriptor at `cfgPath`; throws std::system_error when it cannot be read.
    explicit TRemPlugin(const std::filesystem::path& cfgPath);

    std::string CfgPath;     // full path of the descriptor
    std::string CfgFile;     // its file name
    std::string Name;        // display name
    std::string Description;
    std::string Plugin;      // file name of the library, relative to Plugins/
};

// The library a `Plugin` value names under `pluginsPath`; nothing when the value is empty,
// absolute, or holds a ".." component, so that no value reaches outside Plugins/.
std::optional<std::filesystem::path> PluginLibraryPath(const std::string& pluginsPath,
                                                       std::string_view plugin);

// The plug-ins of `pluginsPath` that can be offered: every *.cfg in name order ignoring case
// whose Name is not empty and whose library exists. An unreadable descriptor is passed over.
std::vector<TRemPlugin> LoadRemotePlugins(const std::string& pluginsPath);

// The position in `plugins` of the plug-in a layout's `Plugin` value identifies: the one whose
// library it names, else (older layouts) whose display name or descriptor file name it is.
std::optional<std::size_t> FindLayoutPlugin(const std::vector<TRemPlugin>& plugins,
                                            std::string_view plugin);
