/*
 * Tracks which data files are known to be damaged, keyed by case-folded file name, and tells the
 * owner once per state of each file. ReportDamaged records the file's size and time with its
 * notice and writes to the error output, the application log and the listener. ReportReadable
 * drops the record, so a later damage is told again. The listener gets the full list of standing
 * notices, built under the lock and delivered after it is released.
 */
#include "DataFileNotices.h"

#include "AppLog.h"

#include "text/CaseFold.h"

#include <iostream>
#include <system_error>

namespace {

std::string Key(const std::filesystem::path& path) {
    return platform::text::FoldCase(path.filename().string());
}

} // namespace

// Folds case first, so "Users.xml" and "USERS.XML" match; any other name, such as a category list,
// gets the generic sentence.
std::string WithoutDataFile(const std::string& fileName) {
    const std::string name = platform::text::FoldCase(fileName);
    if (name == "users.xml")
        return "nobody can sign in until it is mended (Ostrel opens it read-only and shows "
               "where it is damaged)";
    if (name == "audio.xml")
        return "the audio pages show an empty library until it is mended (or Shelvor scans "
               "the music again)";
    if (name == "video.xml")
        return "the video pages show an empty library until it is mended (or Shelvor scans "
               "the videos again)";
    if (name == "image.xml")
        return "the picture pages show an empty library until it is mended (or Shelvor scans "
               "the pictures again)";
    if (name == "device.xml")
        return "the TV, camera and disc pages list no stations until it is mended";
    return "its page shows no categories until it is mended";
}

void DataFileNotices::SetListener(Listener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

void DataFileNotices::ReportDamaged(const std::filesystem::path& path, const std::string& why) {
    std::error_code error;
    // Both reads share one error_code whose result is not checked; a file that cannot be examined
    // gets the library's error values, which compare equal on the next report, so it is still told
    // only once.
    const auto size = std::filesystem::file_size(path, error);
    const auto modified = std::filesystem::last_write_time(path, error);
    const std::string name = path.filename().string();
    const std::string consequence = WithoutDataFile(name);
    // The readers name the file first; the lines below name it themselves.
    std::string reason = why;
    // Strips a leading "<path>: " from the reader's message; e.g. "/x/Audio.xml: bad tag" becomes
    // "bad tag".
    if (const std::string prefix = path.string() + ": "; reason.rfind(prefix, 0) == 0)
        reason.erase(0, prefix.size());
    Listener listener;
    std::string standing;
    {
        std::lock_guard lock(mutex_);
        auto& told = told_[Key(path)];
        // The notice is non-empty only once a report was recorded, so a new entry just made by
        // operator[] never matches; same size and time means this state was already told.
        if (!told.notice.empty() && told.size == size && told.modified == modified)
            return;
        told = {size, modified, name + " is damaged: " + consequence + "."};
        // The listener and the text are copied out so that the listener and LogMessage run without
        // the lock held.
        listener = listener_;
        standing = StandingLocked();
    }
    std::cerr << "Halvik: " << path.string() << " cannot be read (" << reason << "): " << consequence
              << ". The file is left as it is." << std::endl;
    LogMessage(name + " cannot be read (" + reason + "): " + consequence, "Server");
    if (listener)
        listener(standing);
}

void DataFileNotices::ReportReadable(const std::filesystem::path& path) {
    Listener listener;
    std::string standing;
    {
        std::lock_guard lock(mutex_);
        // When nothing was recorded there is nothing to say, so a file that always read well never
        // logs "reads again".
        if (told_.erase(Key(path)) == 0)
            return;
        listener = listener_;
        standing = StandingLocked();
    }
    LogMessage(path.filename().string() + " reads again", "Server");
    if (listener)
        listener(standing);
}

bool DataFileNotices::IsDamaged(const std::filesystem::path& path) const {
    std::lock_guard lock(mutex_);
    return told_.count(Key(path)) != 0;
}

std::string DataFileNotices::StandingLocked() const {
    std::string text;
    // Joins the notices one per line in key order, giving the empty string when none stands.
    for (const auto& [key, told] : told_)
        text += (text.empty() ? "" : "\n") + told.notice;
    return text;
}
