#include "MediaProbeFixtures.h"

#include <cstdlib>
#include <sstream>

namespace testsupport {
namespace {

void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

} // namespace

std::string WavBytes(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, double seconds) {
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    const auto dataSize = static_cast<std::uint32_t>(seconds * rate) * blockAlign;
    std::string out = "RIFF";
    PutLe(out, 36 + dataSize, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, channels, 2);
    PutLe(out, rate, 4);
    PutLe(out, rate * blockAlign, 4);
    PutLe(out, blockAlign, 2);
    PutLe(out, bits, 2);
    out += "data";
    PutLe(out, dataSize, 4);
    out.append(dataSize, bits == 8 ? '\x80' : '\0');
    return out;
}

bool Ffmpeg(const std::string& arguments, const std::filesystem::path& output) {
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " " + Quoted(output);
    return std::system(command.c_str()) == 0;
}

bool MakeMp3(const std::filesystem::path& output, double seconds, const std::string& extra) {
    std::ostringstream args;
    args << "-f lavfi -i sine=frequency=440:duration=" << seconds << " -ac 2 -ar 44100 -c:a libmp3lame "
         << extra;
    return Ffmpeg(args.str(), output);
}

bool MakeVideo(const std::filesystem::path& output, double seconds, const std::string& videoCodec) {
    std::ostringstream args;
    args << "-f lavfi -i testsrc=size=160x120:rate=25:duration=" << seconds
         << " -f lavfi -i sine=duration=" << seconds << " " << videoCodec << " -shortest";
    return Ffmpeg(args.str(), output);
}

} // namespace testsupport
