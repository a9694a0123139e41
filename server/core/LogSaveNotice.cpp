/*
 * Turns save outcomes into at most one line per change: Failed yields a line only when saving
 * starts failing, Saved only when it works again, and Tell writes a line, letting nothing thrown
 * escape.
 */
#include "LogSaveNotice.h"

#include <iostream>

LogSaveNotice::LogSaveNotice(std::filesystem::path file, LineWriter write)
    : file_(std::move(file)), write_(std::move(write)) {}

std::optional<std::string> LogSaveNotice::Failed(std::string_view why) noexcept {
    if (failing_)
        return std::nullopt;
    failing_ = true;
    // The flag flips before the text is built, so a failed allocation loses the line but not the
    // state.
    try {
        return "Halvik: application log rows cannot be saved to " + file_.string() + ": " +
               std::string(why);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> LogSaveNotice::Saved() noexcept {
    if (!failing_)
        return std::nullopt;
    failing_ = false;
    try {
        return "Halvik: application log rows are saved to " + file_.string() + " again";
    } catch (...) {
        return std::nullopt;
    }
}

void LogSaveNotice::Tell(const std::optional<std::string>& line) const noexcept {
    if (!line || !write_)
        return;
    try {
        write_(*line);
    } catch (...) {
        // The notice is lost; the log goes on.
    }
}

void WriteErrorLine(const std::string& line) {
    std::cerr << line << std::endl;
}
