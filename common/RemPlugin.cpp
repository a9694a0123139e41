#include "RemPlugin.h"

#include "files/ReadFile.h"
#include "files/PathNames.h"
#include "files/Wildcard.h"
#include "text/CaseFold.h"

#include <algorithm>
#include <sstream>
#include <system_error>

using platform::text::EqualsIgnoreCase;

TRemPlugin::TRemPlugin(const std::filesystem::path& cfgPath)
    : CfgPath(cfgPath.string()), CfgFile(cfgPath.filename().string()) {
    std::istringstream lines(platform::files::ReadFileBytes(cfgPath));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string_view key(line.data(), equals);
        std::string value = line.substr(equals + 1);
        // The first line of a name wins, as a name=value list finds it.
        if (EqualsIgnoreCase(key, "Name") && Name.empty())
            Name = std::move(value);
        else if (EqualsIgnoreCase(key, "Description") && Description.empty())
            Description = std::move(value);
        else if (EqualsIgnoreCase(key, "Plugin") && Plugin.empty())
            Plugin = std::move(value);
    }
}

std::optional<std::filesystem::path> PluginLibraryPath(const std::string& pluginsPath,
                                                       std::string_view plugin) {
    const std::string relative = platform::files::ToSlashes(plugin);
    if (relative.empty() || relative.front() == '/' || relative.find(':') != std::string::npos)
        return std::nullopt;
    const std::filesystem::path path(relative);
    for (const auto& part : path)
        if (part == "..")
            return std::nullopt;
    return platform::files::ResolveNoCase(std::filesystem::path(pluginsPath) / path);
}

std::vector<TRemPlugin> LoadRemotePlugins(const std::string& pluginsPath) {
    std::vector<std::filesystem::path> descriptors;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(pluginsPath, ec), end; !ec && it != end; it.increment(ec))
        if (platform::files::MatchesMask(it->path().filename().string(), "*.cfg"))
            descriptors.push_back(it->path());
    std::sort(descriptors.begin(), descriptors.end(), [](const auto& a, const auto& b) {
        return platform::text::CompareIgnoreCase(a.filename().string(), b.filename().string()) < 0;
    });

    std::vector<TRemPlugin> plugins;
    for (const auto& descriptor : descriptors) {
        try {
            TRemPlugin plugin(descriptor);
            if (plugin.Name.empty())
                continue;
            const auto library = PluginLibraryPath(pluginsPath, plugin.Plugin);
            if (library && std::filesystem::is_regular_file(*library, ec))
                plugins.push_back(std::move(plugin));
        } catch (const std::system_error&) {
            // An unreadable descriptor hides only itself.
        }
    }
    return plugins;
}

std::optional<std::size_t> FindLayoutPlugin(const std::vector<TRemPlugin>& plugins,
                                            std::string_view plugin) {
    if (plugin.empty())
        return std::nullopt;
    for (auto member : {&TRemPlugin::Plugin, &TRemPlugin::Name, &TRemPlugin::CfgFile})
        for (std::size_t i = 0; i < plugins.size(); ++i)
            if (EqualsIgnoreCase(plugins[i].*member, plugin))
                return i;
    return std::nullopt;
}
