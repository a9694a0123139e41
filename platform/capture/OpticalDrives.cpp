/*
 * Finds the optical drives and gives them letters. With HALVIK_TEST_DRIVES set, ListDrives takes
 * the one-letter subfolders of that folder. Otherwise it reads device names from the kernel's
 * CD-ROM info and sorts them by number. It then hands out letters from D upward and joins each
 * device to its folder from the parsed mounts table. FindDrive lists the drives afresh on each
 * call and picks one by letter.
 */
#include "capture/OpticalDrives.h"

#include "files/ReadFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform::capture {

namespace {

// A missing or unreadable proc file reads as empty, which yields no drive names or no mounts
// rather than an error.
std::string ReadProcFile(const char* path) {
    try {
        return files::ReadFileBytes(path);
    } catch (const std::system_error&) {
        return {};
    }
}

// "sr10" after "sr9": device order is the number's order, not the text's.
bool DeviceOrder(const std::string& a, const std::string& b) {
    // For "sr9" and "sr10" both stems are "sr", so 9 < 10 decides; names with different stems or
    // without digits fall back to text order.
    const auto digits = [](const std::string& s) { return s.find_first_of("0123456789"); };
    const auto da = digits(a), db = digits(b);
    const auto stemA = a.substr(0, da), stemB = b.substr(0, db);
    if (stemA != stemB || da == std::string::npos || db == std::string::npos)
        return a < b;
    return std::strtoul(a.c_str() + da, nullptr, 10) < std::strtoul(b.c_str() + db, nullptr, 10);
}

std::string DecodeMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::isdigit(static_cast<unsigned char>(field[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(field[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(field[i + 3]))) {
            // Mount fields write awkward characters as a backslash and three octal digits: "\040"
            // gives 0*64 + 4*8 + 0 = 32, a space.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

} // namespace

std::vector<std::string> ParseCdromDriveNames(std::string_view info) {
    std::istringstream lines{std::string(info)};
    std::string line;
    std::vector<std::string> names;
    while (std::getline(lines, line)) {
        // Only the first "drive name:" line is read; its 11-character label is cut off, and every
        // word after it is a device name.
        if (line.rfind("drive name:", 0) != 0)
            continue;
        std::istringstream words(line.substr(11));
        std::string name;
        while (words >> name)
            names.push_back(name);
        break;
    }
    std::sort(names.begin(), names.end(), DeviceOrder);
    return names;
}

std::map<std::string, std::string> ParseMounts(std::string_view mounts) {
    std::istringstream lines{std::string(mounts)};
    std::string line;
    std::map<std::string, std::string> result;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string device, folder;
        // Lines with fewer than two words are skipped, and emplace leaves an existing entry alone,
        // so a device mounted twice keeps its first folder.
        if (words >> device >> folder)
            result.emplace(DecodeMountField(device), DecodeMountField(folder));
    }
    return result;
}

std::vector<DriveInfo> ListTestDrives(const std::filesystem::path& folder) {
    std::vector<DriveInfo> drives;
    std::error_code error;
    // The error_code overload makes a missing or unreadable folder yield no drives instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto name = entry.path().filename().string();
        if (name.size() != 1 || !std::isalpha(static_cast<unsigned char>(name[0])) ||
            !entry.is_directory(error))
            continue;
        DriveInfo drive;
        // Letters are upper-cased so that FindDrive, which upper-cases its argument too, matches
        // either case.
        drive.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        drive.testFolder = true;
        drive.folder = entry.path();
        drives.push_back(drive);
    }
    std::sort(drives.begin(), drives.end(),
              [](const DriveInfo& a, const DriveInfo& b) { return a.letter < b.letter; });
    return drives;
}

std::vector<DriveInfo> ListDrives() {
    if (const char* testDrives = std::getenv("HALVIK_TEST_DRIVES"); testDrives && *testDrives)
        return ListTestDrives(testDrives);
    const auto mounts = ParseMounts(ReadProcFile("/proc/self/mounts"));
    std::vector<DriveInfo> drives;
    char letter = 'D';
    for (const auto& name : ParseCdromDriveNames(ReadProcFile("/proc/sys/dev/cdrom/info"))) {
        // Letters stop at Z, so at most 23 drives get one and the rest are left out.
        if (letter > 'Z')
            break;
        DriveInfo drive;
        drive.letter = letter++;
        drive.device = "/dev/" + name;
        if (const auto mount = mounts.find(drive.device.string()); mount != mounts.end())
            drive.folder = mount->second;
        drives.push_back(drive);
    }
    return drives;
}

std::optional<DriveInfo> FindDrive(char letter) {
    const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (const auto& drive : ListDrives())
        if (drive.letter == wanted)
            return drive;
    return std::nullopt;
}

} // namespace platform::capture
