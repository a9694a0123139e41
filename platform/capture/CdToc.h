#pragma once
// The table of contents of an audio CD, read from the drive with the kernel's CD-ROM ioctls.

#include <filesystem>
#include <vector>

namespace platform::capture {

// The numbers of the audio tracks of the disc in `device`, in disc order. Throws
// std::runtime_error with the system's text when the drive cannot be opened or holds no
// readable disc.
std::vector<int> ReadAudioTracks(const std::filesystem::path& device);

} // namespace platform::capture
