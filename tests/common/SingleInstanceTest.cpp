/*
 * Tests the single-start guard in four ways: the lock name taken from a program path, locks
 * contending inside one process, the handler that reacts to a hand-over message on a window, and
 * the real hand-over between two processes through the probe program. The in-process tests build
 * several SingleInstance objects over one temporary lock folder. The process tests start probe
 * copies with QProcess and read their standard output line by line. Each of them waits for the
 * first copy's "ready" before it starts a second copy, because only then does the first hold the
 * lock and have its window attached to receive the message.
 */
#include "SingleInstance.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using testsupport::TempFolder;

// Only the last path component is kept: "/opt/Halvik/Shelvor" gives "Shelvor", "./Ostrel" gives
// "Ostrel", and a bare name comes back unchanged.
TEST(InstanceMutexName, IsTheFileNameOfTheProgramPath) {
    EXPECT_EQ(InstanceMutexName("/opt/Halvik/Shelvor"), "Shelvor");
    EXPECT_EQ(InstanceMutexName("./Ostrel"), "Ostrel");
    EXPECT_EQ(InstanceMutexName("Halvik"), "Halvik");
}

TEST(SingleInstance, ProgramsOfOtherNamesDoNotInterfere) {
    TempFolder folder;
    SingleInstance library("/a/Shelvor", LibraryInstanceMessage, folder.path());
    SingleInstance users("/a/Ostrel", UserManagerInstanceMessage, folder.path());
    // All three guards live in this scope at once, so the locks taken by the first two are still
    // held when the third asks, and "/b/Shelvor" meets the lock of "/a/Shelvor".
    SingleInstance libraryElsewhere("/b/Shelvor", LibraryInstanceMessage, folder.path());
    EXPECT_TRUE(library.BecomeRunningInstance());
    EXPECT_TRUE(users.BecomeRunningInstance());
    // Same program file name in another folder: the same program.
    EXPECT_FALSE(libraryElsewhere.BecomeRunningInstance());
}

TEST(SingleInstance, WithoutALockFolderTheProgramStartsAnyway) {
    TempFolder folder;
    // The lock folder does not exist, yet the start is granted, so a lock that cannot be made
    // never keeps the program from running.
    SingleInstance library("/a/Shelvor", LibraryInstanceMessage, folder / "missing");
    EXPECT_TRUE(library.BecomeRunningInstance());
}

TEST(ReceiveInstanceMessage, ActsOnlyForAHiddenOrMinimisedWindow) {
    struct Case {
        const char* state;
        bool expectHandler;
    };
    for (const Case c : {Case{"hidden", true}, Case{"minimized", true}, Case{"normal", false}}) {
        QWidget window;
        if (std::string(c.state) == "minimized")
            window.showMinimized();
        else if (std::string(c.state) == "normal")
            window.show();
        std::vector<std::pair<int, int>> handled;
        // The values passed to the handler are not checked here; the test only counts the calls.
        ReceiveInstanceMessage(window, 3, 3, [&](int w, int l) {
            handled.emplace_back(w, l);
            window.showNormal();
        });
        // Hidden and minimized windows call the handler once; a normal window calls it zero times,
        // and it passes the checks below only because show() already left it visible and not
        // minimized.
        EXPECT_EQ(handled.size(), c.expectHandler ? 1u : 0u) << c.state;
        EXPECT_TRUE(window.isVisible()) << c.state;
        EXPECT_FALSE(window.isMinimized()) << c.state;
    }
}

namespace {

// One copy of the probe program, its output read line by line.
class Probe {
public:
    // The copy starts as soon as the Probe is built; SINGLE_INSTANCE_PROBE names the probe program
    // to run.
    Probe(const std::filesystem::path& folder, const char* mode) {
        process_.setProgram(SINGLE_INSTANCE_PROBE);
        process_.setArguments({QString::fromStdString(folder.string()), mode});
        process_.start();
    }
    ~Probe() {
        // A first copy stays in its event loop until it is killed, so it is ended here and cannot
        // keep holding the lock after the test.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Waits until the output holds `line`.
    bool WaitForLine(const QString& line, int milliseconds = 10000) {
        QElapsedTimer timer;
        timer.start();
        // The loop checks for the line every 50 ms, and both this loop and Lines() append to
        // output_, so the text gathers across calls and lines read earlier still count.
        while (!Lines().contains(line)) {
            if (timer.elapsed() > milliseconds)
                return false;
            process_.waitForReadyRead(50);
            output_ += process_.readAllStandardOutput();
        }
        return true;
    }

    QStringList Lines() {
        output_ += process_.readAllStandardOutput();
        // Empty parts are skipped, so a trailing newline adds no empty entry: "handed over 1\n"
        // gives just {"handed over 1"}.
        return QString::fromUtf8(output_).split('\n', Qt::SkipEmptyParts);
    }

    QProcess& Process() { return process_; }

private:
    QProcess process_;
    QByteArray output_;
};

} // namespace

TEST(SingleInstanceProcesses, ASecondStartRestoresTheFirstAndEnds) {
    TempFolder folder;
    Probe first(folder.path(), "minimized");
    ASSERT_TRUE(first.WaitForLine("ready")) << first.Lines().join('|').toStdString();

    Probe second(folder.path(), "normal");
    // The second copy finds the lock taken, hands over and returns from main without an event
    // loop, so it ends on its own.
    ASSERT_TRUE(second.Process().waitForFinished(10000));
    EXPECT_EQ(second.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.Process().exitCode(), 0);
    EXPECT_EQ(second.Lines(), QStringList{"handed over 1"});

    EXPECT_TRUE(first.WaitForLine("restore 0 0"));
    // The probe prints the state from a zero-delay timer, so the value is read after showNormal()
    // has taken effect.
    EXPECT_TRUE(first.WaitForLine("state visible=1 minimized=0"))
        << first.Lines().join('|').toStdString();
}

TEST(SingleInstanceProcesses, AHiddenFirstCopyShowsItself) {
    TempFolder folder;
    Probe first(folder.path(), "hidden");
    ASSERT_TRUE(first.WaitForLine("ready"));
    Probe second(folder.path(), "normal");
    ASSERT_TRUE(second.Process().waitForFinished(10000));
    EXPECT_EQ(second.Process().exitCode(), 0);
    EXPECT_TRUE(first.WaitForLine("state visible=1 minimized=0"))
        << first.Lines().join('|').toStdString();
}

TEST(SingleInstanceProcesses, AVisibleFirstCopyIsOnlyRaised) {
    TempFolder folder;
    Probe first(folder.path(), "normal");
    ASSERT_TRUE(first.WaitForLine("ready"));
    Probe second(folder.path(), "normal");
    ASSERT_TRUE(second.Process().waitForFinished(10000));
    EXPECT_EQ(second.Lines(), QStringList{"handed over 1"});
    // A visible first copy never runs its handler, so after the wait its output still holds only
    // "ready".
    QTest::qWait(300);
    EXPECT_EQ(first.Lines(), QStringList{"ready"});
}

TEST(SingleInstanceProcesses, AKilledFirstCopyLeavesNoBlockingLock) {
    TempFolder folder;
    {
        Probe first(folder.path(), "normal");
        ASSERT_TRUE(first.WaitForLine("ready"));
        // The kill gives the copy no chance to release its lock in an orderly way; the inner scope
        // ends that Probe before the next copy starts.
        first.Process().kill();
        ASSERT_TRUE(first.Process().waitForFinished(5000));
    }
    Probe next(folder.path(), "normal");
    EXPECT_TRUE(next.WaitForLine("ready")) << next.Lines().join('|').toStdString();

    // And it is the running copy for the starts after it.
    Probe later(folder.path(), "normal");
    ASSERT_TRUE(later.Process().waitForFinished(10000));
    // The copy that started after the kill now holds the lock, so the copy after it hands over to
    // it.
    EXPECT_EQ(later.Lines(), QStringList{"handed over 1"});
}
