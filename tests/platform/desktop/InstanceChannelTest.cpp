#include "QtTestMain.h"

#include "desktop/InstanceChannel.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using platform::desktop::InstanceChannel;
using testsupport::TempFolder;

TEST(InstanceChannel, OnlyTheFirstTakesTheLock) {
    TempFolder folder;
    InstanceChannel first("Shelvor", folder.path());
    InstanceChannel second("Shelvor", folder.path());
    InstanceChannel other("Ostrel", folder.path());
    EXPECT_TRUE(first.TryBecomeFirst());
    EXPECT_FALSE(second.TryBecomeFirst());
    // Another program name is another lock.
    EXPECT_TRUE(other.TryBecomeFirst());
}

TEST(InstanceChannel, TheLockIsFreeAgainWhenTheFirstEnds) {
    TempFolder folder;
    {
        InstanceChannel first("Shelvor", folder.path());
        ASSERT_TRUE(first.TryBecomeFirst());
    }
    InstanceChannel next("Shelvor", folder.path());
    EXPECT_TRUE(next.TryBecomeFirst());
}

// A copy that was killed leaves its lock file; the process named in it is gone, so the next
// start takes the lock over.
TEST(InstanceChannel, ALockOfADeadProcessDoesNotBlock) {
    TempFolder folder;
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    InstanceChannel probe("Shelvor", folder.path());
    // The lock file as the dead copy left it: its process id, program name and host.
    folder.Write(probe.LockFilePath().filename().string(),
                 std::to_string(child) + "\n" +
                     QCoreApplication::applicationName().toStdString() + "\n" +
                     QHostInfo::localHostName().toStdString() + "\n");
    EXPECT_TRUE(probe.TryBecomeFirst());
}

TEST(InstanceChannel, AnUnwritableFolderIsAnError) {
    TempFolder folder;
    InstanceChannel channel("Shelvor", folder / "missing" / "deeper");
    EXPECT_THROW(channel.TryBecomeFirst(), std::runtime_error);
}

TEST(InstanceChannel, CarriesTheTwoNumbersToTheFirst) {
    TempFolder folder;
    InstanceChannel first("Halvik", folder.path());
    ASSERT_TRUE(first.TryBecomeFirst());
    std::vector<std::pair<int, int>> received;
    first.Listen([&](int a, int b) { received.emplace_back(a, b); });

    InstanceChannel second("Halvik", folder.path());
    ASSERT_FALSE(second.TryBecomeFirst());
    // The sender waits for the answer, so it runs beside the event loop of the first.
    for (const auto& [a, b] : {std::pair{3, 3}, std::pair{-1, 70000}}) {
        std::atomic<bool> done = false;
        bool delivered = false;
        std::thread sender([&, a = a, b = b] {
            delivered = second.SendToFirst(a, b);
            done = true;
        });
        while (!done)
            QTest::qWait(5);
        sender.join();
        EXPECT_TRUE(delivered);
    }
    QTest::qWait(20);
    EXPECT_EQ(received, (std::vector<std::pair<int, int>>{{3, 3}, {-1, 70000}}));
}

TEST(InstanceChannel, TellsItsVncPortToWhoeverAsksAndActsOnNothing) {
    TempFolder folder;
    InstanceChannel first("Ostrel", folder.path());
    ASSERT_TRUE(first.TryBecomeFirst());
    first.SetVncPort(5990);
    int messages = 0;
    first.Listen([&](int, int) { ++messages; });

    const InstanceChannel asking("Ostrel", folder.path());
    std::atomic<bool> done = false;
    std::optional<int> port;
    std::thread question([&] {
        port = asking.AskFirstForVncPort();
        done = true;
    });
    while (!done)
        QTest::qWait(5);
    question.join();
    EXPECT_EQ(port, 5990);
    EXPECT_EQ(messages, 0);
    // Nobody runs under another name.
    EXPECT_EQ(InstanceChannel("Shelvor", folder.path())
                  .AskFirstForVncPort(std::chrono::milliseconds(200)),
              std::nullopt);
}

TEST(InstanceChannel, NobodyListeningMeansNotDelivered) {
    TempFolder folder;
    InstanceChannel first("Halvik", folder.path());
    ASSERT_TRUE(first.TryBecomeFirst()); // holds the lock but has no window yet
    InstanceChannel second("Halvik", folder.path());
    EXPECT_FALSE(second.SendToFirst(3, 3, std::chrono::milliseconds(200)));
}

// A socket file left by a killed copy does not stop the next first copy from listening.
TEST(InstanceChannel, AStaleSocketFileIsReplaced) {
    TempFolder folder;
    InstanceChannel first("Halvik", folder.path());
    ASSERT_TRUE(first.TryBecomeFirst());
    folder.Write(first.SocketPath().filename().string(), "left over");
    EXPECT_NO_THROW(first.Listen([](int, int) {}));
}
