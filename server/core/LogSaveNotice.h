#pragma once
// What a person hears about the application log's saving: one line when saving starts to fail
// (a full disk, a folder gone) and one when it works again, never a line per retry, so rows
// are never lost without a word and a long outage does not flood the output.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class LogSaveNotice {
public:
    using LineWriter = std::function<void(const std::string& line)>;

    // `write` gets each line without its end of line.
    LogSaveNotice(std::filesystem::path file, LineWriter write);

    void Failed(std::string_view why);
    void Saved();

private:
    std::filesystem::path file_;
    LineWriter write_;
    bool failing_ = false;
};

// Writes a line to the error output.
void WriteErrorLine(const std::string& line);
