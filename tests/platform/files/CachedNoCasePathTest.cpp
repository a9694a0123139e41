#include "files/CachedNoCasePath.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Dates the folder's last change an hour back, as a folder nobody touched lately.
void AgeFolder(const std::filesystem::path& folder) {
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    timespec times[2] = {info.st_atim, info.st_mtim};
    times[1].tv_sec -= 3600;
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

TEST(CachedNoCasePath, KeepsTheNameUntilTheFolderChanges) {
    testsupport::TempFolder folder;
    const auto asked = folder / "IPMan.xml";
    platform::files::CachedNoCasePath name;

    AgeFolder(folder.path());
    EXPECT_EQ(name.Resolve(asked), asked);  // missing: the spelling asked for

    // A new entry changes the folder: the next look finds it in its own spelling.
    folder.Write("ipman.xml", "x");
    EXPECT_EQ(name.Resolve(asked), folder / "ipman.xml");

    // Nothing changed in the folder since an old look: the folder is not listed again (the
    // entry below is hidden from it by giving the folder its old stamp back).
    AgeFolder(folder.path());
    EXPECT_EQ(name.Resolve(asked), folder / "ipman.xml");
    struct stat aged {};
    ASSERT_EQ(::stat(folder.path().c_str(), &aged), 0);
    std::filesystem::rename(folder / "ipman.xml", folder / "IPMAN.XML");
    timespec times[2] = {aged.st_atim, aged.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.path().c_str(), times, 0), 0);
    EXPECT_EQ(name.Resolve(asked), folder / "ipman.xml");
}

TEST(CachedNoCasePath, AFolderChangedJustNowIsLookedAtEveryTime) {
    testsupport::TempFolder folder;
    const auto asked = folder / "Server.xml";
    platform::files::CachedNoCasePath name;
    EXPECT_EQ(name.Resolve(asked), asked);
    // Within the same timestamp tick the folder's stamp may not move: no cached answer.
    struct stat before {};
    ASSERT_EQ(::stat(folder.path().c_str(), &before), 0);
    folder.Write("SERVER.XML", "x");
    timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.path().c_str(), times, 0), 0);
    EXPECT_EQ(name.Resolve(asked), folder / "SERVER.XML");
}

} // namespace
