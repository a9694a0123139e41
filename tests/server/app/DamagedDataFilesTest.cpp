// The real server on a damaged data file: the owner is told once for each state of the file, on
// the output and in the log; a visitor's page holds no path and no parser text; the file is
// left as it was.
#include "HalvikProcess.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace halviktest;
using namespace std::chrono_literals;

namespace {

// A datapacket cut short inside a row's attribute, as a file cut by a full disc is.
std::string CutDatapacket(const std::string& rowStart) {
    return R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA>)"
           R"(<FIELDS><FIELD attrname="Name" fieldtype="string" WIDTH="50"/></FIELDS><PARAMS/>)"
           R"(</METADATA><ROWDATA><ROW Name=")" + rowStart;
}

struct DamagedCase {
    const char* file;
    const char* consequence;
    // What a visitor's first page says: the neutral refusal, or the sign-in form.
    const char* visitorSees;
};

void PrintTo(const DamagedCase& value, std::ostream* out) { *out << value.file; }

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::size_t RowsStartingWith(const ProgramFolder& folder, const std::string& start) {
    const auto rows = LogRows(folder);
    return std::count_if(rows.begin(), rows.end(),
                         [&](const std::string& row) { return row.rfind(start, 0) == 0; });
}

class DamagedDataFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedDataFile, TellsTheOwnerOncePerStateAndTheVisitorNothingOfIt) {
    const auto& c = GetParam();
    ProgramFolder folder;
    const int port = FreePort();
    folder.Write("Server.xml", ServerXml(port, 0, "Access denied"));
    const std::string damaged = CutDatapacket("Alice Smi");
    folder.Write(c.file, damaged);
    HalvikProcess process(folder);
    ASSERT_TRUE(WaitForListening(port, 20s)) << process.Output();

    const std::string line = "Halvik: " + (folder / c.file).string() +
                             " cannot be read (Damaged datapacket: ";
    const std::string tail = std::string("): ") + c.consequence + ". The file is left as it is.\n";
    const std::string row = std::string(c.file) + " cannot be read (Damaged datapacket: ";
    const std::string rowTail = std::string("): ") + c.consequence + "|Server";
    EXPECT_TRUE(Eventually([&] { return Occurrences(process.Output(), line) == 1; }))
        << process.Output();
    const auto output = process.Output();
    const auto at = output.find(line);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(output.find(tail, at), std::string::npos) << output;
    EXPECT_TRUE(Eventually([&] { return RowsStartingWith(folder, row) == 1; }))
        << folder.Read("Applog.xml");
    for (const auto& logged : LogRows(folder))
        if (logged.rfind(row, 0) == 0)
            EXPECT_EQ(logged.substr(logged.size() - rowTail.size()), rowTail);

    // Visitors read the file again: their pages say nothing of it, and the owner hears no more
    // of a state he was told of.
    for (int visit = 0; visit < 2; ++visit) {
        const auto page = BrowserGet(port, "/");
        EXPECT_EQ(page.status, 200) << "running: " << process.Running() << "\n" << process.Output();
        EXPECT_NE(page.body.find(c.visitorSees), std::string::npos) << page.body;
        for (const std::string secret : {folder.Path().string(), std::string("Damaged"),
                                         std::string(c.file), std::string("parsing")})
            EXPECT_EQ(page.body.find(secret), std::string::npos) << secret << "\n" << page.body;
    }
    EXPECT_EQ(Occurrences(process.Output(), line), 1u) << process.Output();

    // Damaged anew while the server runs: told at the next read.
    const std::string damagedAgain = CutDatapacket("Bob Jo");
    folder.Write(c.file, damagedAgain);
    BrowserGet(port, "/");
    EXPECT_TRUE(Eventually([&] { return Occurrences(process.Output(), line) == 2; }))
        << process.Output();
    EXPECT_TRUE(Eventually([&] { return RowsStartingWith(folder, row) == 2; }))
        << folder.Read("Applog.xml");
    EXPECT_EQ(folder.Read(c.file), damagedAgain);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedDataFile,
    ::testing::Values(
        DamagedCase{"Users.xml",
                    "nobody can sign in until it is mended (Ostrel opens it read-only and shows "
                    "where it is damaged)",
                    "Signing in is not possible at the moment. Try again later."},
        DamagedCase{"audio.xml",
                    "the audio pages show an empty library until it is mended (or Shelvor scans "
                    "the music again)",
                    "value=\"Sign In\""},
        DamagedCase{"video.xml",
                    "the video pages show an empty library until it is mended (or Shelvor scans "
                    "the videos again)",
                    "value=\"Sign In\""},
        DamagedCase{"image.xml",
                    "the picture pages show an empty library until it is mended (or Shelvor "
                    "scans the pictures again)",
                    "value=\"Sign In\""},
        DamagedCase{"Device.xml",
                    "the TV, camera and disc pages list no stations until it is mended",
                    "value=\"Sign In\""}),
    [](const auto& info) {
        std::string name = info.param.file;
        name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
        return name;
    });

// The category lists drawn from a damaged catalogue keep what they held.
TEST(DamagedCatalogue, KeepsItsCategoryLists) {
    ProgramFolder folder;
    const int port = FreePort();
    folder.Write("Server.xml", ServerXml(port, 0, "Access denied"));
    folder.Write("audio.xml", CutDatapacket("Alice"));
    folder.Write("AudioArtist.c1t", "Alice\r\nBob\r\n");
    HalvikProcess process(folder);
    ASSERT_TRUE(WaitForListening(port, 20s)) << process.Output();
    EXPECT_TRUE(Eventually([&] {
        return process.Output().find("audio.xml cannot be read") != std::string::npos;
    }));
    EXPECT_EQ(folder.Read("AudioArtist.c1t"), "Alice\r\nBob\r\n");
    // The video catalogue reads, so its list is written.
    EXPECT_TRUE(std::filesystem::exists(folder / "VidCat.c1t"));
}

// A catalogue written as UTF-8 with one stray byte: the valid sequences stay, the stray byte is
// read as a Windows-1252 character, and the owner is told of that guess.
TEST(CatalogueNotUtf8, IsReadAsWindows1252AndTheOwnerIsTold) {
    ProgramFolder folder;
    const int port = FreePort();
    folder.Write("Server.xml", ServerXml(port, 0, "Access denied"));
    folder.Write("audio.xml",
                 R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA>)"
                 R"(<FIELDS><FIELD attrname="Artist" fieldtype="string" WIDTH="50"/>)"
                 R"(<FIELD attrname="Album" fieldtype="string" WIDTH="50"/>)"
                 R"(<FIELD attrname="Genre" fieldtype="string" WIDTH="50"/>)"
                 R"(<FIELD attrname="Year" fieldtype="string" WIDTH="4"/></FIELDS><PARAMS/>)"
                 "</METADATA><ROWDATA><ROW Artist=\"Beyonc\xC3\xA9\"/><ROW Artist=\"Caf\xE9\"/>"
                 "</ROWDATA></DATAPACKET>");
    HalvikProcess process(folder);
    ASSERT_TRUE(WaitForListening(port, 20s)) << process.Output();
    const std::string what = " holds bytes that are not UTF-8: each is read as a Windows-1252 "
                             "character, which may not be the letter meant; the catalogue is "
                             "written as UTF-8 when it is next saved";
    EXPECT_TRUE(Eventually([&] {
        return process.Output().find("Halvik: " + (folder / "audio.xml").string() + what + ".\n") !=
               std::string::npos;
    })) << process.Output();
    EXPECT_TRUE(Eventually([&] {
        const auto rows = LogRows(folder);
        return std::find(rows.begin(), rows.end(), "audio.xml" + what + "|Server") != rows.end();
    })) << folder.Read("Applog.xml");
    // Read, not refused: its lists hold both names, the second as Windows-1252 reads it.
    EXPECT_EQ(folder.Read("AudioArtist.c1t"), "Beyonc\xC3\xA9\r\nCaf\xC3\xA9\r\n");
    EXPECT_EQ(process.Output().find("cannot be read"), std::string::npos) << process.Output();
}

} // namespace
