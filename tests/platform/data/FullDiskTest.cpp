// Saves on a file system that runs out of room (or past the file-size limit) fail with an error
// and leave the old file as it was, with no temporary file behind.
#include "data/Dataset.h"
#include "data/IniFile.h"
#include "files/AtomicFile.h"
#include "files/ReadFile.h"
#include "files/SaveTemporaries.h"
#include "support/TempFolder.h"

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kCannotMount = 77;

const std::string kCatalogue =
    "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"FullPath\" fieldtype=\"string\" WIDTH=\"255\"/></FIELDS><PARAMS/></METADATA>"
    "<ROWDATA><ROW FullPath=\"/music/a.mp3\"/></ROWDATA></DATAPACKET>";
const std::string kIni = "[Main]\r\nfirst=1\r\n";

// Tries each kind of save too large for the room left; the failures found, or empty.
std::string SavesThatDoNotFit(const fs::path& folder) {
    const auto catalogue = folder / "Audio.xml";
    const auto ini = folder / "main.ini";
    const auto users = folder / "Users.xml";
    platform::files::WriteFileAtomic(catalogue, kCatalogue);
    platform::files::WriteFileAtomic(ini, kIni);
    platform::files::WriteFileAtomic(users, kCatalogue, fs::perms(0600));
    std::string failures;
    const auto expectThrow = [&](const char* what, const auto& save, const char* message) {
        try {
            save();
            failures += std::string(what) + " reported success\n";
        } catch (const std::exception& error) {
            if (std::string(error.what()).find(message) == std::string::npos)
                failures += std::string(what) + " said \"" + error.what() + "\"\n";
        }
    };
    const std::string large(1 << 20, 'x');
    expectThrow("WriteFileAtomic", [&] { platform::files::WriteFileAtomic(users, large); }, "cannot write");
    expectThrow("UpdateFile", [&] {
        platform::data::UpdateFile(catalogue, [](platform::data::Dataset& table) {
            for (int i = 0; i < 10'000; ++i) {
                table.Append();
                table.FieldByName("FullPath").SetString("/music/a rather long file name " + std::to_string(i) + ".mp3");
                table.Post();
            }
        });
    }, "cannot write");
    expectThrow("IniFile", [&] { platform::data::IniFile(ini).WriteString("Main", "big", large); },
                "Unable to write to");
    const std::pair<fs::path, std::string> files[] = {{catalogue, kCatalogue}, {ini, kIni}, {users, kCatalogue}};
    for (const auto& [path, old] : files) {
        if (platform::files::ReadFileBytes(path) != old)
            failures += path.filename().string() + " changed\n";
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        for (const auto& [path, old] : files)
            if (platform::files::IsTemporaryNameOf(name, path.filename().string()))
                failures += "left behind: " + name + "\n";
    }
    return failures;
}

// Runs `prepare` and the saves in a child process; its exit status.
template <typename Prepare> int InChild(const fs::path& folder, Prepare&& prepare) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!prepare())
            ::_exit(kCannotMount);
        std::string failures;
        try {
            failures = SavesThatDoNotFit(folder);
        } catch (const std::exception& error) {
            failures = std::string("setting up: ") + error.what();
        }
        std::fputs(failures.c_str(), stderr);
        ::_exit(failures.empty() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

TEST(FullDisk, SavesPastTheFileSizeLimitFailAndKeepTheOldFile) {
    testsupport::TempFolder folder;
    const int status = InChild(folder.path(), [] {
        ::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead of killing us
        const rlimit limit{64 * 1024, RLIM_INFINITY};
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    });
    EXPECT_EQ(status, 0) << "see the messages above";
}

// A small RAM file system in a mount namespace of the child's own, so the mount goes with it.
TEST(FullDisk, SavesOnAFullFileSystemFailAndKeepTheOldFile) {
    testsupport::TempFolder folder;
    const fs::path mountPoint = folder.path();
    const int status = InChild(mountPoint, [&] {
        return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") == 0;
    });
    if (status == kCannotMount)
        GTEST_SKIP() << "no permission to mount a small file system here; the file-size limit test stands in";
    EXPECT_EQ(status, 0) << "see the messages above";
}
