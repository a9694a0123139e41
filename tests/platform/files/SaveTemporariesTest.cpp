#include "files/AtomicFile.h"
#include "files/FileDescriptor.h"
#include "files/FileUpdateLock.h"
#include "files/SaveTemporaries.h"
#include "support/TempFolder.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::files;

namespace {

std::set<std::string> Names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

TEST(SaveTemporaries, NamePatternIsExact) {
    struct Case {
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {".Audio.xml.0123456789abcdef.tmp", true},
        {".Audio.xml.0123456789ABCDEF.tmp", false}, // the writer uses lower-case digits
        {".Audio.xml.0123456789abcde.tmp", false},
        {".audio.xml.0123456789abcdef.tmp", false}, // another file's name
        {".Audio.xml.lock", false},
        {"Audio.xml.0123456789abcdef.tmp", false},
        {".Audio.xml.0123456789abcdef.tmpx", false},
        {".Audio.xmlx0123456789abcdef.tmp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTemporaryNameOf(c.name, "Audio.xml"), c.matches) << c.name;
    EXPECT_TRUE(IsTemporaryNameOf(TemporaryPathFor("/x/Audio.xml").filename().string(), "Audio.xml"));
}

// The next save under the update lock removes what interrupted saves of the same file left,
// and nothing else.
TEST(SaveTemporaries, SaveUnderTheLockRemovesLeftoversOfItsFileOnly) {
    testsupport::TempFolder folder;
    const auto path = folder.Write("Audio.xml", "old");
    folder.Write(".Audio.xml.0123456789abcdef.tmp", "torn");
    folder.Write(".Audio.xml.fedcba9876543210.tmp", "torn too");
    const std::set<std::string> kept = {".Video.xml.0123456789abcdef.tmp", ".Audio.xml.notours.tmp",
                                        "Audio.xml.0123456789abcdef.tmp", "notes.tmp"};
    for (const auto& name : kept)
        folder.Write(name, "other");
    {
        const FileUpdateLock lock(path);
        WriteFileAtomic(path, "new");
    }
    auto expected = kept;
    expected.insert({"Audio.xml", ".Audio.xml.lock"});
    EXPECT_EQ(Names(folder.path()), expected);
    EXPECT_EQ(testsupport::ReadAll(path), "new");
}

// Leftovers go before a save makes its own temporary file, so a save cut short at any point
// leaves at most one beside the file, however many were there.
TEST(SaveTemporaries, LeftoversGoBeforeTheSaveWritesItsOwn) {
    testsupport::TempFolder folder;
    const auto path = folder.Write("Audio.xml", "old");
    folder.Write(".Audio.xml.0123456789abcdef.tmp", "torn");
    folder.Write(".Audio.xml.fedcba9876543210.tmp", "torn too");
    AtomicFileWriter file(path);
    file.Write("half");
    const auto names = Names(folder.path());
    EXPECT_EQ(names.size(), 2u);
    EXPECT_FALSE(names.contains(".Audio.xml.0123456789abcdef.tmp"));
    EXPECT_FALSE(names.contains(".Audio.xml.fedcba9876543210.tmp"));
}

// A temporary file whose save is still running (its flock is held) is not touched.
TEST(SaveTemporaries, TemporaryOfARunningSaveStays) {
    testsupport::TempFolder folder;
    const auto path = folder.Write("main.ini", "[A]\r\n");
    const auto running = folder.Write(".main.ini.00000000000000aa.tmp", "half");
    const FileDescriptor held(::open(running.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(held.valid());
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
    RemoveLeftoverTemporaries(path);
    EXPECT_TRUE(std::filesystem::exists(running));
}

// A save killed between writing its temporary file and the rename leaves the file behind;
// the next save removes it.
TEST(SaveTemporaries, LeftoverOfAKilledSaveGoesWithTheNextSave) {
    testsupport::TempFolder folder;
    const auto path = folder.Write("Users.xml", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Stands for a save killed before its rename: the temporary file is made and locked.
        const auto temporary = TemporaryPathFor(path);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ::flock(fd, LOCK_EX);
        (void)!::write(fd, "half", 4);
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(Names(folder.path()).size(), 2u);
    RemoveLeftoverTemporaries(path); // the stopped save still holds its file
    EXPECT_EQ(Names(folder.path()).size(), 2u);
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    {
        const FileUpdateLock lock(path);
        WriteFileAtomic(path, "new");
    }
    EXPECT_EQ(Names(folder.path()), (std::set<std::string>{"Users.xml", ".Users.xml.lock"}));
}

// At start-up: leftovers of the named files go, found under either spelling of the file's
// name; no lock file is made for a file without leftovers.
TEST(SaveTemporaries, StartUpRemovesLeftoversOfTheNamedFiles) {
    testsupport::TempFolder folder;
    folder.Write("audio.xml", "catalogue");
    folder.Write(".audio.xml.1111111111111111.tmp", "torn");
    folder.Write(".Users.xml.2222222222222222.tmp", "torn, and Users.xml was never saved");
    folder.Write(".Device.xml.3333333333333333.tmp", "not named below");
    RemoveInterruptedSaves(folder.path(), {"Audio.xml", "Users.xml", "main.ini"});
    EXPECT_EQ(Names(folder.path()),
              (std::set<std::string>{"audio.xml", ".audio.xml.lock", ".Users.xml.lock",
                                     ".Device.xml.3333333333333333.tmp"}));
}

TEST(SaveTemporaries, TargetIsTheNameBetweenTheDotAndTheToken) {
    struct Case {
        const char* name;
        const char* target;  // nullptr: no temporary file of ours
    };
    const Case cases[] = {
        {".AudioArtist.c1t.0123456789abcdef.tmp", "AudioArtist.c1t"},
        {".$IMGLX00ff_80x80.bmp.fedcba9876543210.tmp", "$IMGLX00ff_80x80.bmp"},
        {"..hidden.0123456789abcdef.tmp", ".hidden"},
        {"..0123456789abcdef.tmp", nullptr},
        {".x.0123456789abcdeg.tmp", nullptr},
        {"notes.tmp", nullptr},
        {".notes.tmp", nullptr},
    };
    for (const auto& c : cases) {
        const auto target = TemporaryTarget(c.name);
        if (c.target == nullptr)
            EXPECT_FALSE(target.has_value()) << c.name;
        else
            EXPECT_EQ(target.value_or("<none>"), c.target) << c.name;
    }
}

// A file saved without an update lock (a thumbnail, a list) has the leftovers of its own
// interrupted saves removed by its next save; other files' leftovers stay.
TEST(SaveTemporaries, EverySaveRemovesLeftoversOfItsFile) {
    testsupport::TempFolder folder;
    folder.Write(".ImgCat.c1t.0123456789abcdef.tmp", "torn");
    folder.Write(".VidCat.c1t.0123456789abcdef.tmp", "another list's");
    WriteFileAtomic(folder.path() / "ImgCat.c1t", "Holiday\r\n");
    EXPECT_EQ(Names(folder.path()), (std::set<std::string>{"ImgCat.c1t", ".VidCat.c1t.0123456789abcdef.tmp"}));
}

TEST(SaveTemporaries, StartUpRemovesLeftoversOfTheAcceptedNamesOnly) {
    testsupport::TempFolder folder;
    folder.Write(".$IMGLX01_80x80.bmp.1111111111111111.tmp", "torn");
    folder.Write(".$aud1001.htm.2222222222222222.tmp", "torn");
    folder.Write(".help.htm.3333333333333333.tmp", "not accepted");
    folder.Write("report.tmp", "foreign");
    const auto running = folder.Write(".$vidx1001.htm.4444444444444444.tmp", "being written");
    const FileDescriptor held(::open(running.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
    RemoveInterruptedSavesWhere(folder.path(), [](std::string_view name) { return name.starts_with('$'); });
    EXPECT_EQ(Names(folder.path()), (std::set<std::string>{".help.htm.3333333333333333.tmp", "report.tmp",
                                                            ".$vidx1001.htm.4444444444444444.tmp"}));
}
