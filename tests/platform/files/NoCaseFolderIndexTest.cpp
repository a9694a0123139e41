#include "files/NoCaseFolderIndex.h"

#include "files/PathNames.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::files::NoCaseFolderIndex;
namespace fs = std::filesystem;

namespace {

void Touch(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << file;
    ::close(fd);
}

} // namespace

TEST(NoCaseFolderIndex, MatchesAsTheFolderListingDoes) {
    testsupport::TempFolder folder;
    for (const char* name : {"main.ini", "Main.ini", "MAIN.INI", "Straße.txt", "ДОРОГА.htm", "sub/x"})
        folder.Write(name, "x");
    NoCaseFolderIndex index;
    for (const char* asked : {"main.ini", "Main.ini", "mAIN.ini", "MAIN.INI", "straße.TXT", "STRASSE.txt",
                              "дорога.HTM", "SUB", "missing", "main.in", "main.ini "}) {
        const auto listed = platform::files::ResolveNoCase(folder / asked);
        const std::string expected = fs::exists(listed) ? listed.filename().string() : "";
        EXPECT_EQ(index.Match(folder.path(), asked), expected) << asked;
    }
    EXPECT_EQ(index.Listings(), 1u);
    EXPECT_EQ(index.Resolve(folder.path(), "Sub/X"), folder / "sub/x");
    EXPECT_EQ(index.Resolve(folder.path(), "sub/y"), std::nullopt);
    EXPECT_EQ(index.Resolve(folder.path(), "none/x"), std::nullopt);
    EXPECT_EQ(index.Match(folder / "none", "x"), "");
    EXPECT_EQ(index.Match(folder / "main.ini", "x"), "");  // a file is no folder
}

TEST(NoCaseFolderIndex, SeesEveryChangeAtOnceWithoutListingAgain) {
    testsupport::TempFolder folder;
    folder.Write("Old.txt", "x");
    NoCaseFolderIndex index;
    ASSERT_EQ(index.Match(folder.path(), "old.TXT"), "Old.txt");

    Touch(folder / "New.htm");
    EXPECT_EQ(index.Match(folder.path(), "NEW.HTM"), "New.htm");
    Touch(folder / "NEW.htm");  // sorts first, but the exact spelling still wins
    EXPECT_EQ(index.Match(folder.path(), "new.htm"), "NEW.htm");
    EXPECT_EQ(index.Match(folder.path(), "New.htm"), "New.htm");
    fs::remove(folder / "NEW.htm");
    EXPECT_EQ(index.Match(folder.path(), "new.htm"), "New.htm");
    fs::rename(folder / "New.htm", folder / "Renamed.htm");
    EXPECT_EQ(index.Match(folder.path(), "new.htm"), "");
    EXPECT_EQ(index.Match(folder.path(), "RENAMED.htm"), "Renamed.htm");
    fs::remove(folder / "Old.txt");
    EXPECT_EQ(index.Match(folder.path(), "old.txt"), "");
    EXPECT_EQ(index.Listings(), 1u);

    // A subfolder made, then swapped for another under the same name.
    fs::create_directory(folder / "Pics");
    Touch(folder / "Pics/A.gif");
    EXPECT_EQ(index.Resolve(folder.path(), "pics/a.GIF"), folder / "Pics/A.gif");
    fs::create_directory(folder / "Other");
    Touch(folder / "Other/B.gif");
    fs::rename(folder / "Pics", folder / "Gone");
    fs::rename(folder / "Other", folder / "Pics");
    EXPECT_EQ(index.Resolve(folder.path(), "pics/a.GIF"), std::nullopt);
    EXPECT_EQ(index.Resolve(folder.path(), "PICS/b.gif"), folder / "Pics/B.gif");
    fs::remove_all(folder / "Pics");
    EXPECT_EQ(index.Resolve(folder.path(), "PICS/b.gif"), std::nullopt);
}

// A folder as full as the files folder gets: a missing name is answered from the index, also
// after more changes than the kernel queues (which are then read again in one listing).
TEST(NoCaseFolderIndex, MissingNamesInALargeFolderListItOnce) {
    testsupport::TempFolder folder;
    NoCaseFolderIndex index;
    ASSERT_EQ(index.Match(folder.path(), "x"), "");
    constexpr int kFiles = 20000;
    char name[32];
    for (int i = 0; i < kFiles; ++i) {
        std::snprintf(name, sizeof name, "$IMGLX%05d.bmp", i);
        Touch(folder / name);
    }
    EXPECT_EQ(index.Match(folder.path(), "$imglx19999.BMP"), "$IMGLX19999.bmp");
    const auto listings = index.Listings();
    EXPECT_LE(listings, 2u);
    for (int i = 0; i < 5000; ++i) {
        std::snprintf(name, sizeof name, "missing%05d.gif", i);
        ASSERT_EQ(index.Match(folder.path(), name), "");
    }
    EXPECT_EQ(index.Listings(), listings);
}

// Look-ups from several threads while files come and go: a file is found as soon as the call
// that made it returned, and is gone as soon as the call that removed it returned.
TEST(NoCaseFolderIndex, ThreadsSeeEachOthersChanges) {
    testsupport::TempFolder folder;
    NoCaseFolderIndex index;
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300 && !failed; ++i) {
                const std::string file = "T" + std::to_string(t) + "_" + std::to_string(i) + ".Gif";
                std::string lower = file;
                for (auto& c : lower)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                Touch(folder / file);
                if (index.Match(folder.path(), lower) != file)
                    failed = true;
                if (index.Match(folder.path(), "none" + lower) != "")
                    failed = true;
                if (i % 2 == 0) {
                    fs::remove(folder / file);
                    if (index.Match(folder.path(), lower) != "")
                        failed = true;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(index.Listings(), 1u);
}
