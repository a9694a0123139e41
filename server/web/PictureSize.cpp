#include "PictureSize.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

std::uint32_t Little(const unsigned char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

std::uint32_t Big(const unsigned char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

// A JPEG's size stands in its start-of-frame segment.
PictureSize JpegSize(std::ifstream& in) {
    in.seekg(2);
    unsigned char head[9];
    while (in.read(reinterpret_cast<char*>(head), 4)) {
        if (head[0] != 0xFF)
            break;
        const int marker = head[1];
        const auto length = Big(head + 2, 2);
        const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                                  marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (!in.read(reinterpret_cast<char*>(head), 5))
                break;
            return {static_cast<int>(Big(head + 3, 2)), static_cast<int>(Big(head + 1, 2))};
        }
        if (length < 2)
            break;
        in.seekg(length - 2, std::ios::cur);
    }
    throw std::runtime_error("JPEG without a frame header");
}

} // namespace

PictureSize ReadPictureSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[26] = {};
    if (!in || !in.read(reinterpret_cast<char*>(head), 2))
        throw std::runtime_error("Cannot read picture " + file.string());
    in.read(reinterpret_cast<char*>(head + 2), sizeof head - 2);
    const auto got = 2 + in.gcount();
    in.clear();
    const std::string magic(reinterpret_cast<const char*>(head), 4);
    if (got >= 10 && magic.rfind("GIF8", 0) == 0)
        return {static_cast<int>(Little(head + 6, 2)), static_cast<int>(Little(head + 8, 2))};
    if (got >= 24 && magic == "\x89PNG")
        return {static_cast<int>(Big(head + 16, 4)), static_cast<int>(Big(head + 20, 4))};
    if (got >= 26 && head[0] == 'B' && head[1] == 'M') {
        const auto height = static_cast<std::int32_t>(Little(head + 22, 4));
        return {static_cast<int>(Little(head + 18, 4)), height < 0 ? -height : height};
    }
    if (head[0] == 0xFF && head[1] == 0xD8)
        return JpegSize(in);
    throw std::runtime_error("Not a picture: " + file.string());
}
