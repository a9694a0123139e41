// A burst of log events: 10,000 LogMessage calls from 16 threads with MaxLogEntries 1,000,
// timed against the same rows appended to a vector under a mutex in the same run; afterwards
// the file must hold exactly the last 1,000 rows in the order they were logged.
#include "AppLog.h"

#include "data/Dataset.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kThreads = 16;
constexpr int kEvents = 10000;
constexpr int kMaxEntries = 1000;
constexpr int kRuns = 5;

std::string Message(int thread, int i) {
    return "Connecting: 10.0." + std::to_string(thread) + "." + std::to_string(i);
}

template <class Log>
double RunThreads(Log&& log) {
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kEvents / kThreads; ++i)
                log(Message(t, i));
        });
    for (auto& thread : threads)
        thread.join();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Remembers the order in which the rows were logged.
struct Order : LogSink {
    std::vector<std::string> messages;
    void RowLogged(const LogRow& row) override { messages.push_back(row.Message); }
};

std::vector<std::string> FileMessages(const std::filesystem::path& file) {
    platform::data::Dataset table;
    table.LoadFromFile(file);
    std::vector<std::string> messages;
    for (table.First(); !table.Eof(); table.Next())
        messages.push_back(table.FieldByName("Message").AsString());
    return messages;
}

} // namespace

int main() {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("bench_applog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "Applog.xml";

    double bestLog = 1e300, bestVector = 1e300;
    bool fileRight = true;
    for (int run = 0; run < kRuns; ++run) {
        std::filesystem::remove(file);
        Order order;
        double logMs = 0;
        {
            AppLog log(file, true, kMaxEntries);
            log.SetSink(&order);
            logMs = RunThreads([&](const std::string& m) { log.LogMessage(m, "User"); });
            log.SetSink(nullptr);
        } // the last write happens here, outside the timing, as at shutdown
        const std::vector<std::string> last(order.messages.end() - kMaxEntries, order.messages.end());
        fileRight = fileRight && FileMessages(file) == last;

        std::mutex mutex;
        std::vector<LogRow> rows;
        const double vectorMs = RunThreads([&](const std::string& m) {
            std::lock_guard lock(mutex);
            rows.push_back({{}, m, "User"});
        });
        bestLog = std::min(bestLog, logMs);
        bestVector = std::min(bestVector, vectorMs);
    }
    std::filesystem::remove_all(folder);

    std::printf("log burst: %d events from %d threads, MaxLogEntries %d (best of %d)\n", kEvents,
                kThreads, kMaxEntries, kRuns);
    std::printf("  AppLog::LogMessage   %8.2f ms\n", bestLog);
    std::printf("  vector append        %8.2f ms\n", bestVector);
    std::printf("  ratio                %8.1f x\n", bestLog / bestVector);
    std::printf("  file holds the last %d rows in order: %s\n", kMaxEntries, fileRight ? "yes" : "NO");
    return fileRight ? 0 : 1;
}
