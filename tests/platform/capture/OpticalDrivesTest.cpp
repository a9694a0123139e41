/*
 * Tests the parsers behind drive listing, one for the kernel's CD-ROM information table and one
 * for the mount table. It also tests the one-letter folders that ListDrives returns in place of
 * the machine's drives when HALVIK_TEST_DRIVES names their parent.
 */
#include "capture/OpticalDrives.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::capture;

TEST(OpticalDrives, DriveNamesInDeviceOrder) {
    const char* info =
        "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\n"
        "drive name:\t\tsr10\tsr2\tsr1\tsr0\n"
        "drive speed:\t\t24\t24\t24\t24\n";
    // Names come back ordered by their number rather than as text or as written, so sr10 follows
    // sr2; empty input yields no names.
    EXPECT_EQ(ParseCdromDriveNames(info), (std::vector<std::string>{"sr0", "sr1", "sr2", "sr10"}));
    EXPECT_TRUE(ParseCdromDriveNames("").empty());
}

TEST(OpticalDrives, MountsDecodeEscapesAndKeepTheFirstMount) {
    const char* mounts =
        "/dev/sda1 / ext4 rw 0 0\n"
        "/dev/sr0 /media/u/MY\\040DISC iso9660 ro 0 0\n"
        "/dev/sr0 /mnt/again iso9660 ro 0 0\n";
    const auto parsed = ParseMounts(mounts);
    // The octal \040 decodes to a space, and the later /dev/sr0 mount is ignored.
    EXPECT_EQ(parsed.at("/dev/sr0"), "/media/u/MY DISC");
    EXPECT_EQ(parsed.at("/dev/sda1"), "/");
}

TEST(OpticalDrives, TestDrivesAreOneLetterFoldersInLetterOrder) {
    testsupport::TempFolder folder;
    folder.Write("e/x", "");
    folder.Write("D/x", "");
    folder.Write("EF/x", "");
    folder.Write("G", "a file, not a drive");
    const auto drives = ListTestDrives(folder.path());
    // Only D and e count, since EF has two letters and G is a file; the letter is upper case while
    // the folder keeps its own case.
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].letter, 'D');
    EXPECT_EQ(drives[1].letter, 'E');
    EXPECT_EQ(drives[1].folder, folder / "e");
    EXPECT_TRUE(drives[0].testFolder);
}

TEST(OpticalDrives, TestDrivesReplaceTheMachinesDrives) {
    testsupport::TempFolder folder;
    folder.Write("F/x", "");
    ::setenv("HALVIK_TEST_DRIVES", folder.path().c_str(), 1);
    const auto drives = ListDrives();
    ::unsetenv("HALVIK_TEST_DRIVES");
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].letter, 'F');
}

} // namespace
