#pragma once
// What a person hears about the application log's saving: one line when saving starts to fail
// (a full disk, a folder gone) and one when it works again, never a line per retry, so rows
// are never lost without a word and a long outage does not flood the output.
//
// Failed and Saved only decide the line, under the log's save lock; Tell writes it once every
// lock is released, so no LogMessage waits on a slow terminal. None of them throws: a notice
// that cannot be built or written is dropped, never the end of the process.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class LogSaveNotice {
public:
    using LineWriter = std::function<void(const std::string& line)>;

    // `write` gets each line without its end of line.
    LogSaveNotice(std::filesystem::path file, LineWriter write);

    // The line to tell, when this save failure or success changes what a person was told.
    std::optional<std::string> Failed(std::string_view why) noexcept;
    std::optional<std::string> Saved() noexcept;

    // Writes `line` (when there is one) through the writer.
    void Tell(const std::optional<std::string>& line) const noexcept;

private:
    std::filesystem::path file_;
    LineWriter write_;
    bool failing_ = false;
};

// Writes a line to the error output.
void WriteErrorLine(const std::string& line);
