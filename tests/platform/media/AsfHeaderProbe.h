#pragma once
// Reads what a test needs from an ASF header object: the streams, their codec and format.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct AsfStreamInfo {
    bool audio = false;
    bool video = false;
    std::uint16_t formatTag = 0; // audio
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t averageBytesPerSecond = 0;
    std::string fourcc; // video
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct AsfHeaderInfo {
    bool valid = false;
    std::uint64_t headerSize = 0;
    std::uint32_t maxPacketSize = 0;
    std::vector<AsfStreamInfo> streams;
    bool dataObjectFollows = false; // the 50 bytes after the header start a data object
};

AsfHeaderInfo ReadAsfHeader(const std::string& bytes);

// One payload of a data packet, as its payload header gives it.
struct AsfPayloadInfo {
    int stream = 0;
    bool key = false;
    std::uint32_t offsetIntoObject = 0; // a time instead, when compressed
    bool compressed = false;
};

// The payloads of a data packet in order; nothing when the packet cannot be read.
std::optional<std::vector<AsfPayloadInfo>> ReadPacketPayloads(const std::string& packet);

} // namespace testsupport
