// Feeds arbitrary bytes to the playlist reader as a PLS and as an M3U file.
#include "PlayListClass.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string WriteInput(const char* extension, const std::uint8_t* data, std::size_t size) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("halvik-playlist-fuzz-" + std::to_string(::getpid()) + extension);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                static_cast<std::streamsize>(size));
    return path.string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TPlaylist reader;
    reader.LoadPls(WriteInput(".pls", data, size), true);
    reader.LoadM3u(WriteInput(".m3u", data, size), false);
    for (std::size_t i = 0; i < reader.GetEntryCount(); ++i)
        (void)reader.ResolvePath(reader.GetFile(i));
    return 0;
}
