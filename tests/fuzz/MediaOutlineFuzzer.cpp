// Feeds arbitrary bytes to every reader of video container headers through a file, as a scan
// would, each reader on its own so that none hides another behind its signature check.
#include "MediaProbeOutline.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("media-outline-fuzz-" + std::to_string(::getpid()));
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    using Reader = std::optional<MediaOutline> (*)(MediaProbeHeaderFile&);
    for (const Reader reader : {ReadAsfOutline, ReadAviOutline, ReadMp4Outline, ReadMatroskaOutline,
                                ReadMpegPsOutline, ReadMpegTsOutline, ReadContainerOutline}) {
        MediaProbeHeaderFile file(path);
        reader(file);
    }
    return 0;
}
