/*
 * Keeps the application log as rows in memory, written to a data file by a background thread.
 * LogMessage appends under mutex_, trims, marks the log dirty and wakes the writer. The writer
 * flushes, then waits kWriteInterval, so later events share one write. Flush rewrites the whole
 * file under a file lock, first merging rows already stored there. A process-wide installed log
 * serves the free LogMessage and FlushAppLog functions.
 */
#include "AppLog.h"

#include "LocalTime.h"
#include "files/FileUpdateLock.h"
#include "text/Encoding.h"

namespace {

std::mutex installedMutex;
// Callers receive copies of this pointer, so a log replaced by InstallAppLog stays alive until
// they are done with it.
std::shared_ptr<AppLog> installedLog;

std::shared_ptr<AppLog> InstalledLog() {
    std::lock_guard lock(installedMutex);
    return installedLog;
}

// Widths of the Message and MType columns; MakeRow cuts the texts to them.
constexpr std::size_t kMessageWidth = 1000;
constexpr std::size_t kTypeWidth = 12;

// The text of the exception being handled.
std::string CurrentErrorText() {
    try {
        // Rethrowing is valid only inside a handler; it is called only from WritePending's catch
        // block.
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

AppLog::AppLog(std::filesystem::path file, bool logActive, int maxLogEntries,
               LogSaveNotice::LineWriter notices)
    : file_(std::move(file)), logActive_(logActive), maxLogEntries_(maxLogEntries),
      notice_(file_, std::move(notices)) {
    // An inactive log reads no file and starts no thread; LogMessage and Flush then return at
    // once.
    if (!logActive_)
        return;
    std::lock_guard lock(mutex_);
    ReadFile();
    // The thread starts after the file is read, so its first flush sees the merged rows.
    writer_ = std::jthread([this](std::stop_token stop) { WriterLoop(stop); });
}

AppLog::~AppLog() {
    // The stop wakes the waits in WriterLoop. After the join, one last Flush writes what the
    // thread left.
    if (writer_.joinable()) {
        writer_.request_stop();
        changed_.notify_all();
        writer_.join();
    }
    Flush();
}

std::vector<platform::data::FieldDef> AppLog::Columns() {
    using platform::data::FieldDef;
    return {FieldDef::DateTime("MessageDate"), FieldDef::String("Message", kMessageWidth),
            FieldDef::String("MType", kTypeWidth)};
}

void AppLog::SetSink(LogSink* sink) {
    std::lock_guard lock(mutex_);
    sink_ = sink;
}

std::vector<LogRow> AppLog::Rows() const {
    std::lock_guard lock(mutex_);
    return {rows_.begin(), rows_.end()};
}

LogRow AppLog::MakeRow(std::string_view message, std::string_view type) const {
    return {LocalNow(), std::string(platform::text::Utf8Prefix(message, kMessageWidth)),
            std::string(platform::text::Utf8Prefix(type, kTypeWidth))};
}

void AppLog::Trim() {
    // A limit of zero or less keeps every row. Otherwise the oldest rows go first: with a limit of
    // 1000 and 1001 rows, the first row is dropped.
    if (maxLogEntries_ <= 0)
        return;
    while (rows_.size() > static_cast<std::size_t>(maxLogEntries_))
        rows_.pop_front();
}

void AppLog::ReadFile() {
    // Called with mutex_ held. A missing file is an empty log; a damaged one is left alone.
    try {
        std::deque<LogRow> stored;
        if (std::filesystem::exists(file_)) {
            platform::data::Dataset table;
            table.LoadFromFile(file_);
            for (table.First(); !table.Eof(); table.Next())
                stored.push_back({table.FieldByName("MessageDate").AsDateTime(),
                                  table.FieldByName("Message").AsString(),
                                  table.FieldByName("MType").AsString()});
        }
        // Rows logged before the file was read follow the stored ones, so trimming keeps the
        // newest.
        stored.insert(stored.end(), rows_.begin(), rows_.end());
        rows_ = std::move(stored);
        Trim();
        fileRead_ = true;
    } catch (...) {
        // While this stays false, each WritePending retries the read and never overwrites the
        // file.
        fileRead_ = false;
    }
}

void AppLog::LogMessage(std::string_view message, std::string_view type) noexcept {
    if (!logActive_)
        return;
    try {
        std::lock_guard lock(mutex_);
        rows_.push_back(MakeRow(message, type));
        Trim();
        dirty_ = true;
        // The sink is called with mutex_ held.
        if (sink_)
            sink_->RowLogged(rows_.back());
    } catch (...) {
        return; // the event is lost
    }
    // Notified outside the lock. A failed append returns before this, so the writer is not woken
    // for it.
    changed_.notify_one();
}

void AppLog::Flush() noexcept {
    if (!logActive_)
        return;
    std::optional<std::string> notice;
    {
        // Serialises the writer thread with direct Flush calls. The notice is told after the lock
        // is released.
        std::lock_guard writing(writeMutex_);
        notice = WritePending();
    }
    notice_.Tell(notice);
}

std::optional<std::string> AppLog::WritePending() noexcept {
    try {
        // Held from the check to the rename: other programs may read or rewrite the file.
        const platform::files::FileUpdateLock fileLock(file_);
        std::vector<LogRow> rows;
        {
            std::lock_guard lock(mutex_);
            if (!fileRead_)
                ReadFile();
            if (!fileRead_) {
                // The file is damaged: the events since are lost and the file stays as it is.
                rows_.clear();
                dirty_ = false;
                return notice_.Failed("the file there cannot be read as a log, so it is left alone");
            }
            // A clean log is still written when the file is gone, so a deleted log file comes
            // back.
            if (!dirty_ && std::filesystem::exists(file_))
                return std::nullopt;
            // Rows are copied under the lock and saved without it, so LogMessage is not held up by
            // the disk.
            rows.assign(rows_.begin(), rows_.end());
            dirty_ = false;
        }
        Save(rows);
        return notice_.Saved();
    } catch (...) {
        // Lost this time; the rows stay in memory for the next write.
        std::optional<std::string> notice;
        try {
            notice = notice_.Failed(CurrentErrorText());
            std::lock_guard lock(mutex_);
            // Marked dirty again so the next flush retries the save.
            dirty_ = true;
        } catch (...) {
        }
        return notice;
    }
}

void AppLog::Save(const std::vector<LogRow>& rows) {
    platform::data::Dataset table;
    table.CreateDataSet(Columns());
    for (const auto& row : rows) {
        table.Append();
        table.FieldByName("MessageDate").SetDateTime(row.MessageDate);
        table.FieldByName("Message").SetString(row.Message);
        table.FieldByName("MType").SetString(row.MType);
        table.Post();
    }
    table.SaveToFile(file_);
}

void AppLog::WriterLoop(std::stop_token stop) {
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(mutex_);
            // Sleeps until there is something to write or a stop is asked for.
            changed_.wait(lock, stop, [this] { return dirty_; });
        }
        if (stop.stop_requested())
            return;
        Flush();
        // Events that come meanwhile wait for the next write together.
        std::unique_lock lock(mutex_);
        // The predicate is never true, so this waits the full interval unless a stop is asked for.
        changed_.wait_for(lock, stop, kWriteInterval, [] { return false; });
    }
}

void InstallAppLog(std::shared_ptr<AppLog> log) {
    std::shared_ptr<AppLog> previous;
    {
        std::lock_guard lock(installedMutex);
        // Swapped under the lock. The previous log is flushed outside it so its pending rows reach
        // the file.
        previous = std::exchange(installedLog, std::move(log));
    }
    if (previous)
        previous->Flush();
}

void LogMessage(std::string_view message, std::string_view type) noexcept {
    // With no log installed, the message is dropped.
    if (const auto log = InstalledLog())
        log->LogMessage(message, type);
}

void FlushAppLog() noexcept {
    if (const auto log = InstalledLog())
        log->Flush();
}
