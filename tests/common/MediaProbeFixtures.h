#pragma once
// Media files made at test time: wave files written byte by byte, everything else encoded by
// ffmpeg from its test sources.

#include <cstdint>
#include <filesystem>
#include <string>

namespace testsupport {

// A PCM wave file of `seconds` of silence.
std::string WavBytes(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, double seconds);

// Runs ffmpeg (quiet, overwriting) with `arguments` before the output path; true on success.
bool Ffmpeg(const std::string& arguments, const std::filesystem::path& output);

// A sine tone of `seconds` as MP3 at `bitrate` kbit/s; `extra` adds ffmpeg options
// (for example "-write_xing 0", or "-q:a 4" for a VBR file).
bool MakeMp3(const std::filesystem::path& output, double seconds, const std::string& extra = "-b:a 128k");

// A test picture of `seconds`, 160x120, with `videoCodec` and a sine tone.
bool MakeVideo(const std::filesystem::path& output, double seconds, const std::string& videoCodec);

} // namespace testsupport
