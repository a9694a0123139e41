#pragma once
// The application log Applog.xml in the program folder: one row per server event (start,
// shutdown, connections, refused addresses, sign-ins). The rows live in memory: a call appends
// its row and drops the oldest beyond the maximum at once, and a writer thread saves the whole
// table atomically at most every few hundred milliseconds, so a burst of sessions never waits
// for a file rewrite per line. Flush (and the destructor) write what is pending. A failed save
// keeps the rows for the next one and is never reported to the caller; a person hears of it
// through a LogSaveNotice (the error output) when saving starts failing and when it works again.

#include "LogSaveNotice.h"

#include "data/DataValue.h"
#include "data/Dataset.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct LogRow {
    platform::data::DateTimeValue MessageDate;
    std::string Message; // as stored: cut to the column's width
    std::string MType;   // "Server", "User" or "Banned"
};

// Told about every row logged, in order, while the log's lock is held: it must not log
// itself. The desktop window shows rows through one.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void RowLogged(const LogRow& row) = 0;
};

class AppLog {
public:
    // At most one save per this interval while events keep coming.
    static constexpr std::chrono::milliseconds kWriteInterval{250};

    // The switches come from the server settings read at start-up; they do not change later.
    // The rows already in the file are read here. `notices` hears of failing and mended saves.
    AppLog(std::filesystem::path file, bool logActive, int maxLogEntries,
           LogSaveNotice::LineWriter notices = WriteErrorLine);
    // Writes what is pending.
    ~AppLog();
    AppLog(const AppLog&) = delete;
    AppLog& operator=(const AppLog&) = delete;

    void LogMessage(std::string_view message, std::string_view type) noexcept;

    // Writes the rows to the file now, if any changed since the last write.
    void Flush() noexcept;

    // The rows as they stand, oldest first.
    std::vector<LogRow> Rows() const;

    // `sink` must outlive the log or be replaced by nullptr first.
    void SetSink(LogSink* sink);

    static std::vector<platform::data::FieldDef> Columns();

private:
    LogRow MakeRow(std::string_view message, std::string_view type) const;
    void Trim();
    void ReadFile();
    void WriterLoop(std::stop_token stop);
    // Writes the rows when they changed; the notice to tell once the save lock is released.
    std::optional<std::string> WritePending() noexcept;
    // Writes `rows` to the file; throws what the save throws.
    void Save(const std::vector<LogRow>& rows);

    std::filesystem::path file_;
    bool logActive_;
    int maxLogEntries_;
    mutable std::mutex mutex_;
    std::deque<LogRow> rows_;
    // Rows logged while the file could not be read: they join the file's rows once it can be,
    // or are lost when it cannot at the next write.
    bool fileRead_ = false;
    bool dirty_ = false;
    LogSink* sink_ = nullptr;
    std::mutex writeMutex_; // one save at a time: the writer thread and Flush
    LogSaveNotice notice_;  // decided under writeMutex_, told after it
    std::condition_variable_any changed_;
    std::jthread writer_;
};

// The running server's log, which the free LogMessage writes to; the window installs it at
// start-up and removes it (nullptr) once nothing can log any more.
void InstallAppLog(std::shared_ptr<AppLog> log);

// Logs through the installed log; does nothing when none is installed.
void LogMessage(std::string_view message, std::string_view type) noexcept;

// Writes the installed log's pending rows to its file now (for a reader of the file that must
// see the latest rows); does nothing when none is installed.
void FlushAppLog() noexcept;
