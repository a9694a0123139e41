#pragma once
// The editor's three plug-in commands, "Test Code", "Learn Code" and "Configure", on the
// plug-in selected for the layout. Failures are reported in error boxes.

#include "RemPlugin.h"

#include "desktop/Prompts.h"
#include "plugins/RemoteControlLibrary.h"

#include <optional>
#include <string>

class RemotePluginCommands {
public:
    RemotePluginCommands(platform::desktop::Prompts& prompts, std::string pluginsPath)
        : FPrompts(prompts), FPluginsPath(std::move(pluginsPath)) {}

    // Sends `code` through the plug-in's Transmit.
    void TestCode(const TRemPlugin& plugin, const std::string& code);
    // The code the plug-in's GetCode learned; nothing when it failed or reported no code.
    std::optional<std::string> LearnCode(const TRemPlugin& plugin);
    // Opens the plug-in's own settings.
    void Configure(const TRemPlugin& plugin);

private:
    std::optional<platform::plugins::RemoteControlLibrary> Load(const TRemPlugin& plugin);
    void ShowError(const std::string& text);

    platform::desktop::Prompts& FPrompts;
    std::string FPluginsPath;
};
