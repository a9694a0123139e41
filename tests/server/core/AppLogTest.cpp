/*
 * Exercises AppLog, which keeps the newest rows of the application log in memory and saves them to
 * Applog.xml from a writer thread of its own. It also saves on Flush and when the log is
 * destroyed. Tests build a log in a fresh program folder, call LogMessage, then Flush before
 * reading the file back through Rows. The free LogMessage reaches a log only after InstallAppLog
 * has given one. A LogSink sees each row as it is stored, and an optional line writer gets one
 * notice when saves start failing and one when they work again.
 */
#include "AppLog.h"
#include "LocalTime.h"

#include "CoreTestSupport.h"

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <set>
#include <thread>
#include <vector>

namespace {

// Only the two texts the tests compare. The date is just checked for presence while reading.
struct StoredRow {
    std::string message;
    std::string type;
};

class AppLogTest : public coretest::ProgramFolderTest {
protected:
    std::filesystem::path LogFile() const { return Folder() / "Applog.xml"; }
    // Reads the file as it stands, so callers Flush first or wait for the writer. Every row must
    // carry a MessageDate.
    std::vector<StoredRow> Rows() const {
        platform::data::Dataset log;
        log.LoadFromFile(LogFile());
        std::vector<StoredRow> rows;
        for (log.First(); !log.Eof(); log.Next()) {
            EXPECT_FALSE(log.FieldByName("MessageDate").IsNull());
            rows.push_back({log.FieldByName("Message").AsString(), log.FieldByName("MType").AsString()});
        }
        return rows;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const auto& row : Rows())
            messages.push_back(row.message);
        return messages;
    }
};

// With logging switched off, not even an empty file is created.
TEST_F(AppLogTest, SwitchedOffWritesNothing) {
    AppLog log(LogFile(), false, 1000);
    log.LogMessage("bob signed in", "User");
    EXPECT_FALSE(std::filesystem::exists(LogFile()));
}

// A maximum of 0 or below keeps every row. With 3, the five rows e1 to e5 lose the oldest two and
// leave e3 to e5. With 5, all five stay.
TEST_F(AppLogTest, RowsAreAppendedOldestFirstAndTrimmedToTheMaximum) {
    const struct {
        int maximum;
        std::vector<std::string> kept;
    } cases[] = {
        {3, {"e3", "e4", "e5"}},
        {0, {"e1", "e2", "e3", "e4", "e5"}},
        {-1, {"e1", "e2", "e3", "e4", "e5"}},
        {5, {"e1", "e2", "e3", "e4", "e5"}},
    };
    for (const auto& c : cases) {
        // Each case starts with no file, so rows from the previous case do not count against the
        // maximum.
        std::filesystem::remove(LogFile());
        AppLog log(LogFile(), true, c.maximum);
        for (int i = 1; i <= 5; ++i)
            log.LogMessage("e" + std::to_string(i), "Server");
        log.Flush();
        EXPECT_EQ(Messages(), c.kept) << c.maximum;
    }
}

// Message is cut to 1000 characters and MType to 12: the 1500 "m"s keep 1000, and
// "TypeLongerThanTwelve" becomes "TypeLongerTh".
TEST_F(AppLogTest, TextsAreCutToTheColumnWidths) {
    AppLog log(LogFile(), true, 1000);
    log.LogMessage(std::string(1500, 'm'), "TypeLongerThanTwelve");
    log.LogMessage("Access denied for 10.0.0.9", "Banned");
    log.Flush();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].message, std::string(1000, 'm'));
    EXPECT_EQ(rows[0].type, "TypeLongerTh");
    EXPECT_EQ(rows[1].message, "Access denied for 10.0.0.9");
    EXPECT_EQ(rows[1].type, "Banned");
}

TEST_F(AppLogTest, ExistingRowsAreKeptAndADeletedFileComesBackFromMemory) {
    {
        // Destroyed at the closing brace, this log saves its row. The next log then starts from
        // the rows already in the file.
        AppLog earlier(LogFile(), true, 1000);
        earlier.LogMessage("Server started", "Server");
    }
    AppLog log(LogFile(), true, 1000);
    log.LogMessage("Connecting: 10.0.0.1", "User");
    log.Flush();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Server started", "Connecting: 10.0.0.1"}));
    // After the file is deleted, the next save rewrites it with every row held in memory, not only
    // the new one.
    std::filesystem::remove(LogFile());
    log.LogMessage("Server shutdown", "Server");
    log.Flush();
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Server started", "Connecting: 10.0.0.1", "Server shutdown"}));
}

// When the file cannot be read as a log, the new row is dropped and the file is left byte for byte
// as it was.
TEST_F(AppLogTest, DamagedFileLosesTheEventAndStaysAsItWas) {
    Write("Applog.xml", "not a datapacket");
    AppLog log(LogFile(), true, 1000);
    log.LogMessage("lost", "Server");
    log.Flush();
    EXPECT_EQ(Read("Applog.xml"), "not a datapacket");
}

// Sixteen threads log five rows each into one log with no maximum. All eighty must be saved, and
// each exactly once.
TEST_F(AppLogTest, SixteenThreadsAtOnceLoseNoRow) {
    AppLog log(LogFile(), true, 0);
    constexpr int kThreads = 16;
    constexpr int kEach = 5;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kEach; ++i)
                log.LogMessage("t" + std::to_string(t) + "-" + std::to_string(i), "User");
        });
    for (auto& thread : threads)
        thread.join();
    log.Flush();
    const auto messages = Messages();
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(std::set<std::string>(messages.begin(), messages.end()).size(), messages.size());
}

TEST_F(AppLogTest, RowsLoggedJustBeforeTheLogEndsReachTheFile) {
    {
        // Maximum 3 and ten rows. Destroying the log at the closing brace must save b8 to b10,
        // though Flush is never called.
        AppLog log(LogFile(), true, 3);
        for (int i = 1; i <= 10; ++i)
            log.LogMessage("b" + std::to_string(i), "User");
        // Memory holds the trimmed rows at once, whatever the file holds yet.
        ASSERT_EQ(log.Rows().size(), 3u);
        EXPECT_EQ(log.Rows().back().Message, "b10");
    }
    EXPECT_EQ(Messages(), (std::vector<std::string>{"b8", "b9", "b10"}));
}

TEST_F(AppLogTest, TheWriterSavesWithoutBeingAsked) {
    AppLog log(LogFile(), true, 0);
    log.LogMessage("later", "Server");
    // Without Flush, the writer thread alone must create the file. The loop polls every 20 ms for
    // up to ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(LogFile()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Messages(), std::vector<std::string>{"later"});
}

TEST_F(AppLogTest, SinkSeesEveryStoredRowAndTheInstalledLogIsUsed) {
    struct Collect : LogSink {
        std::vector<std::string> seen;
        std::vector<platform::data::DateTimeValue> dates;
        void RowLogged(const LogRow& row) override {
            seen.push_back(row.MType + ":" + row.Message);
            dates.push_back(row.MessageDate);
        }
    } sink;
    LogMessage("nobody listens", "Server"); // no log installed: nothing happens
    auto log = std::make_shared<AppLog>(LogFile(), true, 2);
    log->SetSink(&sink);
    InstallAppLog(log);
    LogMessage("Connecting: 10.0.0.1", "User");
    LogMessage("Access denied for 10.0.0.1", "Banned");
    LogMessage("Disconnected: 10.0.0.1", "User");
    InstallAppLog(nullptr);
    log->SetSink(nullptr);
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"User:Connecting: 10.0.0.1",
                                                   "Banned:Access denied for 10.0.0.1",
                                                   "User:Disconnected: 10.0.0.1"}));
    // The maximum of 2 leaves only the newest two rows in the file, while the sink saw all three.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Access denied for 10.0.0.1", "Disconnected: 10.0.0.1"}));
    // Local wall-clock time, as the administration page shows it.
    for (const auto date : sink.dates)
        EXPECT_LT(std::chrono::abs(LocalNow() - date), std::chrono::minutes(1));
}

// The lines a log writes about its saving, collected from whichever thread saves.
class Notices {
public:
    // The returned writer may run on the log's writer thread, so each line is appended under the
    // mutex.
    LogSaveNotice::LineWriter Writer() {
        return [this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        };
    }
    // Returns a copy taken under the lock, so the test never reads the vector while a save appends
    // to it.
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A log folder replaced by a file is what a vanished or unwritable folder looks like to every
// save, root's included.
TEST_F(AppLogTest, SavesThatStartFailingAndWorkAgainAreEachToldOnce) {
    // The log lives in a subfolder, so that folder can be swapped for a file.
    const auto logs = Folder() / "logs";
    const auto file = logs / "Applog.xml";
    std::filesystem::create_directory(logs);
    Notices notices;
    AppLog log(file, true, 1000, notices.Writer());
    log.LogMessage("a", "Server");
    log.Flush();
    // While saves succeed, the writer is told nothing.
    EXPECT_TRUE(notices.Lines().empty());

    // Moved, not removed: the writer thread may be saving into it at this moment.
    std::filesystem::rename(logs, Folder() / "logs.away");
    // A plain file named "logs" now stands where the folder was, so saving logs/Applog.xml fails.
    Write("logs", "not a folder");
    // Two failing saves in a row must give a single notice.
    for (const char* message : {"b", "c"}) {
        log.LogMessage(message, "Server");
        log.Flush();
    }
    const std::string failing = "Halvik: application log rows cannot be saved to " + file.string() + ": ";
    ASSERT_EQ(notices.Lines().size(), 1u);
    EXPECT_EQ(notices.Lines()[0].rfind(failing, 0), 0u) << notices.Lines()[0];

    // Restoring the folder makes the next save succeed, which is told once with the "again" line.
    std::filesystem::remove(logs);
    std::filesystem::rename(Folder() / "logs.away", logs);
    log.LogMessage("d", "Server");
    log.Flush();
    ASSERT_EQ(notices.Lines().size(), 2u);
    EXPECT_EQ(notices.Lines()[1], "Halvik: application log rows are saved to " + file.string() + " again");
    // The rows of the outage were kept for the save that worked.
    platform::data::Dataset saved;
    saved.LoadFromFile(file);
    // Four rows: "a" from before the outage, "b" and "c" kept through it, and "d".
    EXPECT_EQ(saved.RecordCount(), 4);
}

// A damaged file is told once over two saves and left as it is. Once it is deleted, the next save
// creates a fresh file holding only "c", since "a" and "b" were lost, and tells the repair once.
TEST_F(AppLogTest, RowsLostToADamagedFileAreToldOnceAndItsRepairToo) {
    Write("Applog.xml", "<not a datapacket");
    Notices notices;
    AppLog log(LogFile(), true, 1000, notices.Writer());
    for (const char* message : {"a", "b"}) {
        log.LogMessage(message, "Server");
        log.Flush();
    }
    ASSERT_EQ(notices.Lines().size(), 1u);
    EXPECT_NE(notices.Lines()[0].find("cannot be read as a log"), std::string::npos);
    EXPECT_EQ(Read("Applog.xml"), "<not a datapacket");

    std::filesystem::remove(LogFile());
    log.LogMessage("c", "Server");
    log.Flush();
    ASSERT_EQ(notices.Lines().size(), 2u);
    // find gives size minus 5 only when "again" ends the line.
    EXPECT_EQ(notices.Lines()[1].find("again"), notices.Lines()[1].size() - 5);
    EXPECT_EQ(Messages(), std::vector<std::string>{"c"});
}

// A notice is written once the log's locks are released: events logged while the terminal
// holds the notice up are taken at once, and a writer that throws ends nothing.
TEST_F(AppLogTest, ANoticeHeldUpOrThrowingNeitherBlocksLoggingNorEndsTheProcess) {
    Write("Applog.xml", "<not a datapacket");
    std::mutex gate;
    // Holding the gate makes the writer block inside its notice until the test unlocks it.
    std::unique_lock closed(gate);
    std::atomic<int> told{0};
    AppLog log(LogFile(), true, 1000, [&](const std::string&) {
        // Counted before blocking, so the test can see the saver has reached the writer.
        ++told;
        std::lock_guard wait(gate); // a terminal nobody reads
        throw std::runtime_error("the terminal is gone");
    });
    log.LogMessage("a", "Server");
    std::thread saver([&] { log.Flush(); });
    // The saver is inside the writer now, its notice in hand.
    while (told == 0)
        std::this_thread::yield();
    // Twenty more rows, logged from another thread, must go through while the notice is still held
    // up. Readiness within 20 seconds stands for "not blocked".
    auto logging = std::async(std::launch::async, [&] {
        for (int i = 0; i < 20; ++i)
            log.LogMessage("b", "Server");
    });
    EXPECT_EQ(logging.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // Releasing the gate lets the writer throw. The saver's Flush must still return, and the
    // process must go on.
    closed.unlock();
    saver.join();
    // One notice in all: the rows logged meanwhile raise no second one.
    EXPECT_EQ(told, 1);
}

} // namespace
