#pragma once
// The machine's drives as the old system lettered them: optical drives get D:, E:, ... in
// device order, each with the folder its disc is mounted on. With HALVIK_TEST_DRIVES=DIR the
// drives are the subfolders of DIR named by one letter instead, so that tests and machines
// without a disc drive have drives backed by folders.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::capture {

struct DriveInfo {
    char letter = 'D';             // upper case
    bool testFolder = false;       // backed by a folder of HALVIK_TEST_DRIVES
    std::filesystem::path device;  // "/dev/sr0" for an optical drive
    std::filesystem::path folder;  // mount folder of the disc, or the test folder; empty when none
};

// Every drive, by letter.
std::vector<DriveInfo> ListDrives();
// The drive of `letter` (either case), if there is one.
std::optional<DriveInfo> FindDrive(char letter);

// The optical drives named on the "drive name:" line of /proc/sys/dev/cdrom/info, in device
// order (the kernel lists the newest first).
std::vector<std::string> ParseCdromDriveNames(std::string_view info);
// Device -> mount folder of every line of /proc/self/mounts (octal escapes decoded); the
// first mount of a device wins.
std::map<std::string, std::string> ParseMounts(std::string_view mounts);
// The test drives under `folder`: each subfolder whose name is one letter, in letter order.
std::vector<DriveInfo> ListTestDrives(const std::filesystem::path& folder);

} // namespace platform::capture
