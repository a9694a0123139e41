#include "platform/plugins/TestPluginLog.h"

#include "plugins/PluginLibrary.h"
#include "plugins/RemoteControlLibrary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using platform::plugins::LoadPluginLibrary;
using platform::plugins::RemoteControlLibrary;
using testing::ElementsAre;

namespace {

TEST(PluginLibraryTest, ALibraryIsLoadedOncePerProcess) {
    const auto first = LoadPluginLibrary(TEST_PLUGIN_COMPLETE);
    const auto second = LoadPluginLibrary(std::filesystem::path(TEST_PLUGIN_COMPLETE).parent_path() / "." /
                                          std::filesystem::path(TEST_PLUGIN_COMPLETE).filename());
    EXPECT_EQ(first.get(), second.get());
    EXPECT_NE(first.get(), LoadPluginLibrary(TEST_PLUGIN_NOCONFIG).get());
}

TEST(PluginLibraryTest, MissingOrForeignFilesDoNotLoad) {
    testsupport::TempFolder folder;
    EXPECT_THROW(LoadPluginLibrary(folder / "missing.so"), std::runtime_error);
    const auto text = folder.Write("text.so", "not a shared object");
    EXPECT_THROW(LoadPluginLibrary(text), std::runtime_error);
    // A failed load is not remembered: the file can be fixed and loaded later.
    std::filesystem::copy_file(TEST_PLUGIN_BARE, text, std::filesystem::copy_options::overwrite_existing);
    EXPECT_NO_THROW(LoadPluginLibrary(text));
}

TEST(RemoteControlLibraryTest, CallsReachThePluginWithTheirArguments) {
    TestPluginLog log;
    log.Learn("0000 006C 0022");
    auto library = RemoteControlLibrary::Load(TEST_PLUGIN_COMPLETE);
    EXPECT_EQ(library.Transmit("code one"), 0);
    EXPECT_EQ(library.TransmitPronto("0000 0067"), 0);
    EXPECT_TRUE(library.InitPlugin());
    EXPECT_TRUE(library.ConfigPlugin());
    const auto learned = library.GetCode();
    ASSERT_TRUE(learned);
    EXPECT_EQ(learned->result, 0);
    EXPECT_EQ(learned->code, "0000 006C 0022");
    EXPECT_THAT(log.Calls(), ElementsAre("Transmit code one", "TransmitPronto 0000 0067", "initPlugin",
                                         "ConfigPlugin", "GetCode"));
}

TEST(RemoteControlLibraryTest, GetCodeReportsThePluginsResult) {
    TestPluginLog log;
    log.Learn("ignored", 3);
    const auto learned = RemoteControlLibrary::Load(TEST_PLUGIN_COMPLETE).GetCode();
    ASSERT_TRUE(learned);
    EXPECT_EQ(learned->result, 3);
}

TEST(RemoteControlLibraryTest, ACodeFillingTheWholeBufferIsCutToItsLimit) {
    TestPluginLog log;
    setenv("HALVIK_TEST_PLUGIN_FILL", "1", 1);
    const auto learned = RemoteControlLibrary::Load(TEST_PLUGIN_COMPLETE).GetCode();
    ASSERT_TRUE(learned);
    EXPECT_EQ(learned->code, std::string(2047, 'A'));
}

TEST(RemoteControlLibraryTest, MissingExportsAreReportedNotCalled) {
    TestPluginLog log;
    auto bare = RemoteControlLibrary::Load(TEST_PLUGIN_BARE);
    EXPECT_FALSE(bare.Transmit("x"));
    EXPECT_FALSE(bare.TransmitPronto("x"));
    EXPECT_FALSE(bare.GetCode());
    EXPECT_FALSE(bare.ConfigPlugin());
    EXPECT_FALSE(bare.InitPlugin());
    auto noConfig = RemoteControlLibrary::Load(TEST_PLUGIN_NOCONFIG);
    EXPECT_FALSE(noConfig.ConfigPlugin());
    EXPECT_TRUE(noConfig.Transmit("y"));
    EXPECT_THAT(log.Calls(), ElementsAre("Transmit y"));
}

TEST(RemoteControlLibraryTest, CallsFromSeveralThreadsRunOneAfterTheOther) {
    TestPluginLog log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            auto library = RemoteControlLibrary::Load(TEST_PLUGIN_COMPLETE);
            for (int i = 0; i < 5; ++i)
                library.TransmitPronto(std::to_string(t));
        });
    for (auto& thread : threads)
        thread.join();
    const auto calls = log.Calls();
    EXPECT_EQ(calls.size(), 20u);
    for (const auto& call : calls)
        EXPECT_EQ(call.rfind("OVERLAP", 0), std::string::npos) << call;
}

} // namespace
