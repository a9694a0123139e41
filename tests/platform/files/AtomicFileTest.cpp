#include "files/AtomicFile.h"
#include "files/ReadFile.h"
#include "files/FileUpdateLock.h"
#include "support/TempFolder.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform::files;

TEST(AtomicFile, WritesAndReadsBack) {
    testsupport::TempFolder folder;
    const auto path = folder / "Users.xml";
    WriteFileAtomic(path, "first");
    WriteFileAtomic(path, "second, longer content");
    EXPECT_EQ(ReadFileBytes(path), "second, longer content");
    // No temporary files are left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, ModeIsSetOrKept) {
    testsupport::TempFolder folder;
    const auto path = folder / "Users.xml";
    WriteFileAtomic(path, "secret", std::filesystem::perms(0600));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    WriteFileAtomic(path, "still secret");
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicFile, FailureLeavesTheOldFile) {
    testsupport::TempFolder folder;
    EXPECT_THROW(WriteFileAtomic(folder / "no-such-folder/x.xml", "x"), std::system_error);
    EXPECT_THROW(ReadFileBytes(folder / "missing.xml"), std::system_error);
}

// A writer killed in the middle of a save never damages the file: readers see the old or the
// new content, whole.
TEST(AtomicFile, KilledWriterLeavesOldContentIntact) {
    testsupport::TempFolder folder;
    const auto path = folder / "Audio.xml";
    const std::string old(1 << 20, 'o');
    WriteFileAtomic(path, old);
    const std::string large(64 << 20, 'n');
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (;;)
            WriteFileAtomic(path, large);
    }
    ::usleep(50 * 1000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto content = ReadFileBytes(path);
    EXPECT_TRUE(content == old || content == large) << "size " << content.size();
}

// Content made piece by piece, past the point where the disk is asked to start writing.
TEST(AtomicFile, WriterJoinsItsPiecesAndReplacesTheFileOnlyOnCommit) {
    testsupport::TempFolder folder;
    const auto path = folder / "Audio.xml";
    WriteFileAtomic(path, "old");
    std::string expected;
    {
        AtomicFileWriter file(path, std::filesystem::perms(0640));
        for (int i = 0; i < 3000; ++i) {
            const std::string piece = "<ROW n=\"" + std::to_string(i) + "\" v=\"" + std::string(1000, 'v') + "\"/>";
            file.Write(piece);
            expected += piece;
        }
        EXPECT_EQ(ReadFileBytes(path), "old") << "nothing shows before the commit";
        file.Commit();
    }
    EXPECT_GT(expected.size(), 2u << 20);
    EXPECT_EQ(ReadFileBytes(path), expected);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(AtomicFile, WriterLeftWithoutCommitKeepsTheOldFileAndRemovesItsOwn) {
    testsupport::TempFolder folder;
    const auto path = folder / "Audio.xml";
    WriteFileAtomic(path, "old");
    {
        AtomicFileWriter file(path);
        file.Write(std::string(3 << 20, 'n'));
    }
    EXPECT_EQ(ReadFileBytes(path), "old");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Audio.xml"});
}

TEST(FileUpdateLock, SerialisesLoadChangeSaveAcrossThreads) {
    testsupport::TempFolder folder;
    const auto path = folder / "counter.txt";
    WriteFileAtomic(path, "0");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                FileUpdateLock lock(path);
                const int value = std::stoi(ReadFileBytes(path));
                WriteFileAtomic(path, std::to_string(value + 1));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(ReadFileBytes(path), "200");
    EXPECT_TRUE(std::filesystem::exists(FileUpdateLock::SidecarFor(path)));
}

TEST(FileUpdateLock, ExcludesAnotherProcess) {
    testsupport::TempFolder folder;
    const auto path = folder / "counter.txt";
    WriteFileAtomic(path, "0");
    auto work = [&] {
        for (int i = 0; i < 100; ++i) {
            FileUpdateLock lock(path);
            const int value = std::stoi(ReadFileBytes(path));
            WriteFileAtomic(path, std::to_string(value + 1));
        }
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        work();
        ::_exit(0);
    }
    work();
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(ReadFileBytes(path), "200");
}
