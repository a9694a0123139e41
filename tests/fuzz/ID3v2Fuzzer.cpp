// Feeds arbitrary bytes to the ID3v2 reader through a file, as a scan would.
#include "ID3v2.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("id3v2-fuzz-" + std::to_string(::getpid()) + ".mp3");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TID3v2 tag;
    tag.ReadFromFile(path);
    return 0;
}
