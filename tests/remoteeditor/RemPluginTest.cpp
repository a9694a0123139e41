// Plug-in descriptors, their listing, and the editor's three plug-in commands on the test
// plug-in.
#include "RemoteFixture.h"
#include "platform/plugins/TestPluginLog.h"

#include "RemPlugin.h"
#include "RemotePluginCommands.h"

#include "desktop/ScriptedPrompts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

// Names keeps the order of the listing it is given, so comparing it with ElementsAre also checks
// that order.
std::vector<std::string> Names(const std::vector<TRemPlugin>& plugins) {
    std::vector<std::string> names;
    for (const auto& plugin : plugins)
        names.push_back(plugin.Name);
    return names;
}

// ErrorTexts expects every recorded prompt to be an error; a prompt of another kind fails the test
// at the call, but its text is still collected, so the order check that follows still runs.
std::vector<std::string> ErrorTexts(const platform::desktop::ScriptedPrompts& prompts) {
    std::vector<std::string> texts;
    for (const auto& message : prompts.Messages()) {
        EXPECT_EQ(message.kind, platform::desktop::MessageKind::Error);
        texts.push_back(message.text);
    }
    return texts;
}

// The descriptor mixes LF and CRLF endings, a comment line, keys in different cases and a second
// Plugin= line. The expectations show keys matched ignoring case, the CR dropped, the value split
// at the first '=' with its spaces kept (" sends = codes "), and the first Plugin= line kept over
// the later one.
TEST(RemPluginTest, ADescriptorIsReadLineByLine) {
    RemoteProgramFolder program;
    const auto file = program.Write("Plugins/ir.cfg",
                                    "; comment\nname=Living Room IR\r\nDESCRIPTION= sends = codes \r\n"
                                    "Plugin=ir.so\nPlugin=second.so\n");
    const TRemPlugin plugin(file);
    EXPECT_EQ(plugin.CfgPath, file.string());
    // CfgFile holds only the file name; CfgPath keeps the full path given to the constructor.
    EXPECT_EQ(plugin.CfgFile, "ir.cfg");
    EXPECT_EQ(plugin.Name, "Living Room IR");
    EXPECT_EQ(plugin.Description, " sends = codes ");
    EXPECT_EQ(plugin.Plugin, "ir.so");
}

// Of the eight entries in Plugins/, three are listed. d names a library that is not there, e has
// an empty name, f lacks the .cfg suffix, g and h point outside Plugins/, and Ba.cfg is a folder.
// C.CFG is accepted, so the suffix is matched ignoring case. The names come out Alpha, Bravo,
// Charlie although they were written b, A, C.
TEST(RemPluginTest, OnlyNamedDescriptorsWithTheirLibraryAreListedInNameOrder) {
    RemoteProgramFolder program;
    program.AddPlugin("b.cfg", "Bravo", "b.so", TEST_PLUGIN_COMPLETE);
    program.AddPlugin("A.cfg", "Alpha", "a.so", TEST_PLUGIN_COMPLETE);
    program.AddPlugin("C.CFG", "Charlie", "c.so", TEST_PLUGIN_COMPLETE);
    program.Write("Plugins/d.cfg", "Name=Delta\r\nPlugin=missing.so\r\n");
    program.Write("Plugins/e.cfg", "Name=\r\nPlugin=a.so\r\n");
    program.Write("Plugins/f.txt", "Name=Foxtrot\r\nPlugin=a.so\r\n");
    // Descriptors naming a library outside Plugins/ are refused, even when the file exists.
    program.Write("Remotes/outside.so", "x");
    program.Write("Plugins/g.cfg", "Name=Golf\r\nPlugin=../Remotes/outside.so\r\n");
    program.Write("Plugins/h.cfg", "Name=Hotel\r\nPlugin=" + (program / "Remotes/outside.so").string() + "\r\n");
    // An unreadable descriptor hides only itself.
    std::filesystem::create_directories(program / "Plugins/Ba.cfg");
    EXPECT_THAT(Names(LoadRemotePlugins(program.Paths().PluginsPath)), ElementsAre("Alpha", "Bravo", "Charlie"));
    // A plug-in folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(LoadRemotePlugins(program.Paths().AppPath + "NoSuchFolder/").empty());
}

// Only a relative name that stays inside the plug-in folder gives a path. Backslashes count as
// separators ("vendor\\ir.so" becomes vendor/ir.so). An empty name, any ".." step, an absolute
// path, a leading backslash and a drive letter all give an empty result.
TEST(RemPluginTest, LibraryPathsStayInsidePlugins) {
    const std::string plugins = "/opt/halvik/Plugins/";
    EXPECT_EQ(PluginLibraryPath(plugins, "ir.so"), std::filesystem::path("/opt/halvik/Plugins/ir.so"));
    EXPECT_EQ(PluginLibraryPath(plugins, "vendor\\ir.so"), std::filesystem::path("/opt/halvik/Plugins/vendor/ir.so"));
    for (const char* refused : {"", "../ir.so", "..\\..\\bin\\ir.so", "a/../../ir.so", "/usr/lib/ir.so", "\\ir.so",
                                "C:\\ir.dll", ".."})
        EXPECT_FALSE(PluginLibraryPath(plugins, refused)) << refused;
}

// b.cfg's display name is "a.so", yet "a.so" finds index 0, the plug-in whose library it is. A
// library match ignores case ("B.SO" finds b.so), and the descriptor's file name ("b.cfg") also
// matches. An empty or unknown string gives nullopt.
TEST(RemPluginTest, ALayoutFindsItsPluginByLibraryThenByName) {
    RemoteProgramFolder program;
    program.AddPlugin("a.cfg", "Alpha", "a.so", TEST_PLUGIN_COMPLETE);
    program.AddPlugin("b.cfg", "a.so", "b.so", TEST_PLUGIN_COMPLETE);
    const auto plugins = LoadRemotePlugins(program.Paths().PluginsPath);
    EXPECT_EQ(FindLayoutPlugin(plugins, "a.so"), 0u);
    EXPECT_EQ(FindLayoutPlugin(plugins, "B.SO"), 1u);
    EXPECT_EQ(FindLayoutPlugin(plugins, "Alpha"), 0u);
    EXPECT_EQ(FindLayoutPlugin(plugins, "b.cfg"), 1u);
    EXPECT_EQ(FindLayoutPlugin(plugins, ""), std::nullopt);
    EXPECT_EQ(FindLayoutPlugin(plugins, "other"), std::nullopt);
}

// Members are built in declaration order, so the folder and prompts exist before commands, which
// is given both.
class PluginCommandsTest : public testing::Test {
protected:
    // Copies `built` into Plugins/ under the name `library`, writes a descriptor using that name
    // for both its display name and its library, then reads the descriptor back.
    TRemPlugin Plugin(const std::string& library, const std::filesystem::path& built) {
        program.AddPlugin(library + ".cfg", library, library, built);
        return TRemPlugin(program / ("Plugins/" + library + ".cfg"));
    }

    RemoteProgramFolder program;
    TestPluginLog log;
    platform::desktop::ScriptedPrompts prompts;
    RemotePluginCommands commands{prompts, program.Paths().PluginsPath};
};

// Each command reaches the plug-in once, in call order, and a success shows no prompt.
TEST_F(PluginCommandsTest, TestLearnAndConfigureReachThePlugin) {
    const TRemPlugin plugin = Plugin("ir.so", TEST_PLUGIN_COMPLETE);
    commands.TestCode(plugin, "0000 006D");
    log.Learn("learned 42");
    EXPECT_EQ(commands.LearnCode(plugin), "learned 42");
    commands.Configure(plugin);
    EXPECT_THAT(log.Calls(), ElementsAre("Transmit 0000 006D", "GetCode", "ConfigPlugin"));
    EXPECT_TRUE(prompts.Log().empty());
}

// When the learn fails, LearnCode returns nullopt and the text "half" is not passed on; no prompt
// is shown either.
TEST_F(PluginCommandsTest, ALearnThatFailsChangesNothing) {
    const TRemPlugin plugin = Plugin("ir.so", TEST_PLUGIN_COMPLETE);
    log.Learn("half", 1);
    EXPECT_EQ(commands.LearnCode(plugin), std::nullopt);
    EXPECT_TRUE(prompts.Log().empty());
}

// Without a configure export, test and learn still work; only Configure fails, with an error
// prompt and no logged call.
TEST_F(PluginCommandsTest, ALibraryWithoutConfigPluginStillTestsAndLearns) {
    const TRemPlugin plugin = Plugin("plain.so", TEST_PLUGIN_NOCONFIG);
    commands.TestCode(plugin, "A1");
    log.Learn("B2");
    EXPECT_EQ(commands.LearnCode(plugin), "B2");
    commands.Configure(plugin);
    EXPECT_THAT(log.Calls(), ElementsAre("Transmit A1", "GetCode"));
    EXPECT_THAT(ErrorTexts(prompts), ElementsAre("Configure function not found in plugin"));
}

// Each failure shows one error and runs no plug-in code. The bare library lacks all three exports,
// gone.so does not exist, "../Plugins/bare.so" is refused although it resolves to an existing
// file, and broken.so is not a loadable library. The last three share one message.
TEST_F(PluginCommandsTest, MissingExportsAndLibrariesHaveTheirMessages) {
    const TRemPlugin bare = Plugin("bare.so", TEST_PLUGIN_BARE);
    commands.TestCode(bare, "A1");
    EXPECT_EQ(commands.LearnCode(bare), std::nullopt);
    commands.Configure(bare);
    TRemPlugin missing = bare;
    missing.Plugin = "gone.so";
    commands.TestCode(missing, "A1");
    TRemPlugin outside = bare;
    outside.Plugin = "../Plugins/bare.so";
    commands.Configure(outside);
    program.Write("Plugins/broken.so", "not a library");
    TRemPlugin broken = bare;
    broken.Plugin = "broken.so";
    EXPECT_EQ(commands.LearnCode(broken), std::nullopt);
    EXPECT_THAT(ErrorTexts(prompts),
                ElementsAre("Transmit function not found in plugin", "Learn function not found in plugin",
                            "Configure function not found in plugin", "Unable to load plugin",
                            "Unable to load plugin", "Unable to load plugin"));
    EXPECT_TRUE(log.Calls().empty());
}

} // namespace
