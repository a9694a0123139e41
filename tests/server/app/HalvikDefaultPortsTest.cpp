// The first start in an empty program folder and the start with a damaged Server.xml: both
// listen on the designed port 8888, so these tests hold the default ports while they run.
#include "HalvikProcess.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace halviktest;
using namespace std::chrono_literals;

namespace {

std::string Template(const char* name) {
    return testsupport::ReadAll(std::filesystem::path(HALVIK_TEMPLATES_DIR) / name);
}

TEST(HalvikFirstStart, ExportsTheDataFilesCleansUpAndListensOnTheTemplatePorts) {
    ProgramFolder folder;
    for (const char* stale : {"TEMP/station1.asf", "TEMP/OLD.ASF", "Files/$AUD17.htm",
                              "Files/$IMGL3.jpg", "Files/$Dsk1.jpg"})
        folder.Write(stale, "left over");
    for (const char* kept : {"TEMP/notes.txt", "Files/index.htm", "Files/AUD1.htm"})
        folder.Write(kept, "kept");

    // On a named platform, so the log holds the start alone (no word about a missing display).
    HalvikProcess process(folder, {{"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_TRUE(WaitForListening(8888, 20s)) << process.Output();

    const std::pair<const char*, const char*> exports[] = {
        {"main.ini", "main.ini"},   {"Device.xml", "Device.xml"}, {"Server.xml", "Server.xml"},
        {"audio.xml", "Audio.xml"}, {"video.xml", "Video.xml"},   {"image.xml", "Image.xml"}};
    for (const auto& [file, source] : exports) {
        ASSERT_TRUE(std::filesystem::exists(folder / file)) << file;
        std::string bytes = folder.Read(file);
        // The public-IP lookup then appends its section to the exported main.ini.
        if (std::string(file) == "main.ini")
            bytes = bytes.substr(0, bytes.find("[IPLOOKUP]\r\n"));
        EXPECT_EQ(bytes, Template(source)) << file;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "IPMan.xml"));
    for (const char* stale : {"TEMP/station1.asf", "TEMP/OLD.ASF", "Files/$AUD17.htm",
                              "Files/$IMGL3.jpg", "Files/$Dsk1.jpg"})
        EXPECT_FALSE(std::filesystem::exists(folder / stale)) << stale;
    for (const char* kept : {"TEMP/notes.txt", "Files/index.htm", "Files/AUD1.htm"})
        EXPECT_TRUE(std::filesystem::exists(folder / kept)) << kept;
    EXPECT_EQ(LogMessages(folder), std::vector<std::string>{"Server started"});
    EXPECT_EQ(BrowserGet(8888, "/").status, 200);

    process.Signal(SIGTERM);
    ASSERT_EQ(process.WaitExit(20s), 0);
    EXPECT_EQ(LogMessages(folder).back(), "Server shutdown");
}

TEST(HalvikFirstStart, ExistingDataFilesAreNotOverwritten) {
    ProgramFolder folder;
    folder.Write("Audio.XML", "my catalogue");
    folder.Write("main.ini", "[MAIN]\r\nSKINFILE=\r\n");
    HalvikProcess process(folder);
    ASSERT_TRUE(WaitForListening(8888, 20s)) << process.Output();
    EXPECT_EQ(folder.Read("Audio.XML"), "my catalogue");
    EXPECT_FALSE(std::filesystem::exists(folder / "audio.xml"));
    EXPECT_EQ(folder.Read("main.ini").rfind("[MAIN]\r\nSKINFILE=\r\n", 0), 0u);
}

TEST(HalvikDamagedSettings, ListensOnTheDesignedPortWithoutLogging) {
    ProgramFolder folder;
    folder.Write("Server.xml", "<not a datapacket");
    HalvikProcess process(folder);
    ASSERT_TRUE(WaitForListening(8888, 20s)) << process.Output();
    EXPECT_EQ(BrowserGet(8888, "/").status, 200);
    // Logging is off when the settings cannot be read.
    EXPECT_FALSE(std::filesystem::exists(folder / "Applog.xml"));
    process.Signal(SIGTERM);
    EXPECT_EQ(process.WaitExit(20s), 0);
}

// With a certificate that would load, an SSL port of 0 or below still starts no SSL listener:
// nothing comes to listen on the designed 443.
class HalvikSslOff : public ::testing::TestWithParam<int> {};

TEST_P(HalvikSslOff, OpensNothingOn443) {
    if (WaitForListening(443, 0ms))
        GTEST_SKIP() << "something else listens on 443";
    ProgramFolder folder;
    ASSERT_TRUE(WriteCertificate(folder));
    const int port = FreePort();
    folder.Write("Server.xml", ServerXml(port, GetParam(), "denied"));
    HalvikProcess process(folder);
    ASSERT_TRUE(WaitForListening(port, 20s)) << process.Output();
    // The listeners start one after the other before the first page is served.
    EXPECT_EQ(BrowserGet(port, "/").status, 200);
    EXPECT_FALSE(WaitForListening(443, 300ms));
    EXPECT_EQ(process.Output().find("HTTPS"), std::string::npos) << process.Output();
}

INSTANTIATE_TEST_SUITE_P(Ports, HalvikSslOff, ::testing::Values(0, -1),
                         [](const auto& info) {
                             return info.param == 0 ? std::string("Zero") : std::string("Negative");
                         });

} // namespace
