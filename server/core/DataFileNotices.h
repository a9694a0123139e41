#pragma once
// Data files the server cannot read (Users.xml, the catalogues, Device.xml, the category lists),
// told to the owner: on the error output, in the log and to the window, once for each state of
// a file (its size and time), whether the start finds it or a later read. The file itself is
// never rewritten; visitors are told nothing of it beyond what their page lacks.

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class DataFileNotices {
public:
    // Hears the notices that stand (one a line, by file name; empty when none does), on the
    // thread that found the change.
    using Listener = std::function<void(const std::string& notices)>;

    void SetListener(Listener listener);

    // `path` cannot be read for `why` (the reader's words, for the owner only); what the
    // server does without it is said after. Told unless this state of the file was told.
    void ReportDamaged(const std::filesystem::path& path, const std::string& why);
    // `path` reads again (or is gone): a later damage is told anew, and its notice goes.
    void ReportReadable(const std::filesystem::path& path);

    // Whether `path` stands as damaged now.
    bool IsDamaged(const std::filesystem::path& path) const;

private:
    struct Told {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified{};
        std::string notice;
    };

    std::string StandingLocked() const;

    mutable std::mutex mutex_;
    std::map<std::string, Told> told_; // by the file's name, folded
    Listener listener_;
};

// What the server does without the data file `fileName` (Users.xml, Audio.xml, ...).
std::string WithoutDataFile(const std::string& fileName);
