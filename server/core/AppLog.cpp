#include "AppLog.h"

#include "LocalTime.h"
#include "files/FileUpdateLock.h"

namespace {

std::mutex installedMutex;
std::shared_ptr<AppLog> installedLog;

} // namespace

AppLog::AppLog(std::filesystem::path file, bool logActive, int maxLogEntries)
    : file_(std::move(file)), logActive_(logActive), maxLogEntries_(maxLogEntries) {
    cdsLog_.CreateDataSet(Columns());
}

std::vector<platform::data::FieldDef> AppLog::Columns() {
    using platform::data::FieldDef;
    return {FieldDef::DateTime("MessageDate"), FieldDef::String("Message", 1000),
            FieldDef::String("MType", 12)};
}

void AppLog::SetSink(LogSink* sink) {
    std::lock_guard lock(mutex_);
    sink_ = sink;
}

void AppLog::LogMessage(std::string_view message, std::string_view type) noexcept {
    if (!logActive_)
        return;
    std::lock_guard lock(mutex_);
    try {
        Append(message, type);
    } catch (...) {
        // The event is lost; the next one starts again from the file.
        try {
            cdsLog_.Cancel();
        } catch (...) {
        }
    }
}

void AppLog::Append(std::string_view message, std::string_view type) {
    // Held from load to save: the administration page and other programs may rewrite the file.
    const platform::files::FileUpdateLock fileLock(file_);
    if (std::filesystem::exists(file_))
        cdsLog_.LoadFromFile(file_);
    if (!cdsLog_.Active())
        cdsLog_.CreateDataSet(Columns());
    cdsLog_.Append();
    cdsLog_.FieldByName("MessageDate").SetDateTime(LocalNow());
    cdsLog_.FieldByName("Message").SetString(message);
    cdsLog_.FieldByName("MType").SetString(type);
    cdsLog_.Post();
    const LogRow row{cdsLog_.FieldByName("MessageDate").AsDateTime(),
                     cdsLog_.FieldByName("Message").AsString(), cdsLog_.FieldByName("MType").AsString()};
    if (maxLogEntries_ > 0) {
        cdsLog_.First();
        while (cdsLog_.RecordCount() > maxLogEntries_)
            cdsLog_.Delete();
    }
    cdsLog_.SaveToFile(file_);
    if (sink_)
        sink_->RowLogged(row);
}

void InstallAppLog(std::shared_ptr<AppLog> log) {
    std::lock_guard lock(installedMutex);
    installedLog = std::move(log);
}

void LogMessage(std::string_view message, std::string_view type) noexcept {
    std::shared_ptr<AppLog> log;
    {
        std::lock_guard lock(installedMutex);
        log = installedLog;
    }
    if (log)
        log->LogMessage(message, type);
}
