/*
 * Tests the file helpers CopyFile and HasAttr on temporary folders. CopyFile is checked for exact
 * copies at several sizes, replacing an existing target, copying into a folder, and the exception
 * type and message of each failure. It is also checked for a write that fails part way, run in a
 * forked child so the file size limit stays out of the test process. HasAttr is checked on a
 * folder, a file and a missing path.
 */
#include "FmxUtils.h"
#include "support/TempFolder.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each byte depends on its position, and the i / 251 term shifts later runs of 256 bytes. So a
// repeated or misplaced block would not match.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

} // namespace

TEST(CopyFile, CopiesEverySizeByteForByte) {
    testsupport::TempFolder folder;
    // Sizes cover empty, one byte, both sides of 8192, its double, and a size that is not a
    // multiple of it.
    for (std::size_t size : {0u, 1u, 8191u, 8192u, 16384u, 100000u}) {
        const auto source = folder.Write("in/" + std::to_string(size) + ".bin", Pattern(size));
        const auto target = folder / ("out" + std::to_string(size) + ".bin");
        CopyFile(source.string(), target.string());
        EXPECT_EQ(testsupport::ReadAll(target), Pattern(size)) << size;
    }
}

// The shorter source must leave no tail of the longer old target.
TEST(CopyFile, ReplacesAnExistingDestination) {
    testsupport::TempFolder folder;
    const auto source = folder.Write("a.jpg", "new");
    const auto target = folder.Write("b.jpg", "older and longer");
    CopyFile(source.string(), target.string());
    EXPECT_EQ(testsupport::ReadAll(target), "new");
}

// With or without a trailing slash, a folder target receives the file under the source's own name,
// b.jpg.
TEST(CopyFile, AFolderDestinationTakesTheSourceName) {
    testsupport::TempFolder folder;
    const auto source = folder.Write("a/b.jpg", "picture");
    std::filesystem::create_directories(folder / "Out");
    CopyFile(source.string(), (folder / "Out").string() + "/");
    EXPECT_EQ(testsupport::ReadAll(folder / "Out/b.jpg"), "picture");
    std::filesystem::remove(folder / "Out/b.jpg");
    CopyFile(source.string(), (folder / "Out").string());
    EXPECT_EQ(testsupport::ReadAll(folder / "Out/b.jpg"), "picture");
}

// A missing source raises EFOpenError and creates no target. A target in a missing folder raises
// EFCreateError. Each message ends with the path as given.
TEST(CopyFile, ErrorsNameTheFile) {
    testsupport::TempFolder folder;
    const auto missing = (folder / "missing.jpg").string();
    try {
        CopyFile(missing, (folder / "x.jpg").string());
        FAIL() << "no error";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + missing);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "x.jpg"));

    const auto source = folder.Write("a.jpg", "x");
    const auto target = (folder / "no/such/folder.jpg").string();
    try {
        CopyFile(source.string(), target);
        FAIL() << "no error";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file " + target);
    }
}

// A write that fails half-way (here: the file size limit, as a full disk would) must not be
// reported as a successful copy, nor leave a truncated file behind.
TEST(CopyFile, AFailedWriteIsReportedAndLeavesNoPartialCopy) {
    testsupport::TempFolder folder;
    const auto source = folder.Write("a.bin", Pattern(50000));
    const auto target = (folder / "b.bin").string();
    // Only the child sets the limit and ignores SIGXFSZ. Ignoring it turns a write past the limit
    // into a failing call instead of a killed process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // 20000 bytes, less than the 50000 of the source, so the copy fails part way through.
        const rlimit limit{20000, 20000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            CopyFile(source.string(), target);
        } catch (const EInOutError& error) {
            ::_exit(std::string(error.what()) == "Cannot write file " + target ? 0 : 2);
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(1);
    }
    // The child ends by _exit with 0 only when it caught EInOutError with the expected message.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported as success, 2: wrong message, 3: other error";
    // Checked in the parent: the failed copy must leave no file at the target.
    EXPECT_FALSE(std::filesystem::exists(target));
}

// With mask 0, HasAttr is true even for a missing path. With faDirectory, it is true only for an
// existing folder.
TEST(HasAttr, FolderAndMissingFile) {
    testsupport::TempFolder folder;
    const auto file = folder.Write("f.txt", "x");
    EXPECT_TRUE(HasAttr(folder.path().string(), faDirectory));
    EXPECT_FALSE(HasAttr(file.string(), faDirectory));
    EXPECT_TRUE(HasAttr(file.string(), 0));
    EXPECT_FALSE(HasAttr((folder / "none").string(), faDirectory));
    EXPECT_TRUE(HasAttr((folder / "none").string(), 0));
}
