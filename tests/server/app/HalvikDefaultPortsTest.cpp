// The first start in an empty program folder and the starts with a bad Server.xml: they listen
// on (or must leave alone) the designed port 8888, so these tests hold the default ports while
// they run.
#include "HalvikProcess.h"

#include "support/ServerXml.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // A folder without a certificate also logs that HTTPS is off.
    auto messages = LogMessages(folder);
    std::erase_if(messages, [](const std::string& row) { return row.rfind("HTTPS is off", 0) == 0; });
    EXPECT_EQ(messages, std::vector<std::string>{"Server started"});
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

// A value of Server.xml that cannot be used: the server says which, in one line and one log
// row, and uses the first start's value for it alone (so a bad Port listens on 8888).
struct BadSettingCase {
    const char* name;
    const char* port; // the Port attribute as written
    const char* problem;
};

void PrintTo(const BadSettingCase& value, std::ostream* out) { *out << value.name; }

class HalvikBadSetting : public ::testing::TestWithParam<BadSettingCase> {};

TEST_P(HalvikBadSetting, SaysWhichAndUsesTheFirstStartsValueForItAlone) {
    ProgramFolder folder;
    const std::string bytes = testsupport::ServerXmlWithRow(
        std::string(R"(<ROW Title="Home" Port=")") + GetParam().port +
        R"(" SSLPort="0" MaxLogEntries="7" LogActive="TRUE"/>)");
    folder.Write("Server.xml", bytes);
    HalvikProcess process(folder);
    ASSERT_TRUE(WaitForListening(8888, 20s)) << process.Output();
    EXPECT_EQ(BrowserGet(8888, "/").status, 200);

    const std::string row = std::string("Server.xml: ") + GetParam().problem;
    EXPECT_TRUE(Eventually([&] {
        const auto messages = LogMessages(folder);
        return messages.size() >= 2 && messages[0] == row && messages[1] == "Server started";
    })) << folder.Read("Applog.xml");
    const std::string line = "Halvik: " + (folder / "Server.xml").string() + ": " +
                             GetParam().problem + ". Mend it in the file's ROW element.\n";
    EXPECT_NE(process.Output().find(line), std::string::npos) << process.Output();
    EXPECT_EQ(folder.Read("Server.xml"), bytes);
    // The other values are read as written: the log is kept to 7 rows.
    for (int i = 0; i < 8; ++i)
        BrowserGet(8888, "/");
    EXPECT_TRUE(Eventually([&] { return LogMessages(folder).size() == 7u; }))
        << folder.Read("Applog.xml");
    process.Signal(SIGTERM);
    EXPECT_EQ(process.WaitExit(20s), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Values, HalvikBadSetting,
    ::testing::Values(
        BadSettingCase{"LetterInPort", "24O84",
                       R"(Port "24O84" is not a whole number; 8888 is used instead)"},
        BadSettingCase{"PortAboveTheLast", "99999",
                       R"(Port "99999" is no port (ports are 1 to 65535); 8888 is used instead)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A Server.xml that is no datapacket at all: every value would be a guess, so the server ends
// with status 1, naming the file and the fault, and keeps the file as it is.
struct DamagedSettingsCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const DamagedSettingsCase& value, std::ostream* out) { *out << value.name; }

class HalvikDamagedSettings : public ::testing::TestWithParam<DamagedSettingsCase> {};

TEST_P(HalvikDamagedSettings, EndsWithStatusOneNamingTheFileAndTheFault) {
    ProgramFolder folder;
    folder.Write("Server.xml", GetParam().bytes);
    HalvikProcess process(folder);
    const auto status = process.WaitExit(30s);
    ASSERT_TRUE(status.has_value()) << process.Output();
    EXPECT_EQ(*status, 1);
    const auto output = process.Output();
    const std::string line =
        "Halvik cannot start: " + (folder / "Server.xml").string() +
        " cannot be read as the server's settings (";
    EXPECT_EQ(output.rfind(line, 0), 0u) << output;
    EXPECT_NE(output.find("Damaged datapacket: "), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    const auto messages = LogMessages(folder);
    ASSERT_EQ(messages.size(), 1u) << folder.Read("Applog.xml");
    EXPECT_EQ(messages[0].rfind("Halvik cannot start: Server.xml cannot be read as the server's "
                                "settings (Damaged datapacket: ", 0),
              0u)
        << messages[0];
    EXPECT_EQ(folder.Read("Server.xml"), GetParam().bytes);
    EXPECT_FALSE(WaitForListening(8888, 200ms));
    EXPECT_FALSE(WaitForListening(24084, 0ms));
}

std::string CutShort(const std::string& bytes) { return bytes.substr(0, bytes.find(" SSLPort=")); }

INSTANTIATE_TEST_SUITE_P(
    Files, HalvikDamagedSettings,
    ::testing::Values(
        DamagedSettingsCase{"UnquotedPort", testsupport::ServerXmlWithRow(
                                                R"(<ROW Title="Home" Port=24084 SSLPort="0" LogActive="TRUE"/>)")},
        DamagedSettingsCase{"CutShort", CutShort(testsupport::ServerXmlWithRow(
                                            R"(<ROW Title="Home" Port="24084" SSLPort="0" LogActive="TRUE"/>)"))},
        DamagedSettingsCase{"NotADatapacket", "<not a datapacket"}),
    [](const auto& info) { return std::string(info.param.name); });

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
