#pragma once
// The application log Applog.xml in the program folder: one row per server event (start,
// shutdown, connections, refused addresses, sign-ins). Every call reloads the file, appends
// the row, drops the oldest rows beyond the maximum and saves the whole table, one call at a
// time. A failure loses that one event and is never reported to the caller.

#include "data/Dataset.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct LogRow {
    platform::data::DateTimeValue MessageDate;
    std::string Message; // as stored: cut to the column's width
    std::string MType;   // "Server", "User" or "Banned"
};

// Told about every row that reached the file, in order, while the log's lock is held: it must
// not log itself. The desktop window shows rows through one.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void RowLogged(const LogRow& row) = 0;
};

class AppLog {
public:
    // The switches come from the server settings read at start-up; they do not change later.
    AppLog(std::filesystem::path file, bool logActive, int maxLogEntries);

    void LogMessage(std::string_view message, std::string_view type) noexcept;

    // `sink` must outlive the log or be replaced by nullptr first.
    void SetSink(LogSink* sink);

    static std::vector<platform::data::FieldDef> Columns();

private:
    void Append(std::string_view message, std::string_view type);

    std::filesystem::path file_;
    bool logActive_;
    int maxLogEntries_;
    std::mutex mutex_;
    platform::data::Dataset cdsLog_; // the rows of the last load, kept if the file disappears
    LogSink* sink_ = nullptr;
};

// The running server's log, which the free LogMessage writes to; the window installs it at
// start-up and removes it (nullptr) once nothing can log any more.
void InstallAppLog(std::shared_ptr<AppLog> log);

// Logs through the installed log; does nothing when none is installed.
void LogMessage(std::string_view message, std::string_view type) noexcept;
