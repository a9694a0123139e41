#pragma once
// Real players run from tests: ffmpeg and VLC as separate processes, their output collected.

#include <chrono>
#include <filesystem>
#include <string>

namespace testsupport {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
    std::chrono::milliseconds took{0};
};

// Runs `command` (built from fixed words, port numbers and temporary paths) through the shell,
// with its output in files under `scratch`.
ToolRun RunTool(const std::filesystem::path& scratch, const std::string& command);

// ffmpeg decoding `seconds` of the stream at `url` and throwing the result away.
std::string FfmpegDecodeCommand(const std::string& url, int seconds);

bool HaveVlc();

// The start of a VLC command line (as an unprivileged user when run as root, since VLC refuses
// root) with `home` as its home folder, which must be open to that user.
std::string VlcCommand(const std::filesystem::path& home);

// Makes `folder` (and its parents up to the temporary folder's root) usable by the user VLC
// runs as.
void OpenForVlc(const std::filesystem::path& folder);

} // namespace testsupport
