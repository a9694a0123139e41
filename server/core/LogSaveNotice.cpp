#include "LogSaveNotice.h"

#include <iostream>

LogSaveNotice::LogSaveNotice(std::filesystem::path file, LineWriter write)
    : file_(std::move(file)), write_(std::move(write)) {}

void LogSaveNotice::Failed(std::string_view why) {
    if (failing_)
        return;
    failing_ = true;
    write_("Halvik: application log rows cannot be saved to " + file_.string() + ": " +
           std::string(why));
}

void LogSaveNotice::Saved() {
    if (!failing_)
        return;
    failing_ = false;
    write_("Halvik: application log rows are saved to " + file_.string() + " again");
}

void WriteErrorLine(const std::string& line) {
    std::cerr << line << std::endl;
}
