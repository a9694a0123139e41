#include "media/AsfPacket.h"
#include "media/AsfEncoder.h"

#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform::media;
using namespace std::chrono_literals;

namespace {

struct Payload {
    int stream;
    bool key;
    std::uint32_t offset;
};

void PutLe(std::string& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A packet with several payloads as the muxer writes them: byte-sized padding length, word
// payload lengths, dword offsets, eight bytes of replicated data.
std::string Packet(const std::vector<Payload>& payloads, bool errorCorrection = false) {
    std::string packet;
    if (errorCorrection) {
        packet.push_back(static_cast<char>(0x82));
        packet.append(2, '\0');
    }
    packet.push_back(0x09);
    packet.push_back(0x5D);
    packet.push_back(0); // padding length
    PutLe(packet, 1000, 4);
    PutLe(packet, 0, 2);
    packet.push_back(static_cast<char>(0x80 | payloads.size()));
    int object = 0;
    for (const auto& payload : payloads) {
        packet.push_back(static_cast<char>(payload.stream | (payload.key ? 0x80 : 0)));
        packet.push_back(static_cast<char>(object++));
        PutLe(packet, payload.offset, 4);
        packet.push_back(8);
        packet.append(8, 'r');
        PutLe(packet, 5, 2);
        packet.append(5, 'm');
    }
    return packet;
}

} // namespace

TEST(AsfPacketTest, FirstVideoFrameThatBeginsDecides) {
    EXPECT_TRUE(StartsWithKeyFrame(Packet({{1, true, 0}, {2, true, 0}}), 2));
    EXPECT_TRUE(StartsWithKeyFrame(Packet({{2, true, 0}}, true), 2));
    // audio payloads are all key frames; they do not count
    EXPECT_FALSE(StartsWithKeyFrame(Packet({{1, true, 0}, {2, false, 0}, {2, true, 0}}), 2));
    // the rest of an earlier frame is not a start
    EXPECT_TRUE(StartsWithKeyFrame(Packet({{2, true, 700}, {2, true, 0}}), 2));
    EXPECT_FALSE(StartsWithKeyFrame(Packet({{2, true, 700}}), 2));
    EXPECT_FALSE(StartsWithKeyFrame(Packet({{1, true, 0}}), 2));
    EXPECT_FALSE(StartsWithKeyFrame(Packet({{2, true, 0}}).substr(0, 14), 2)); // cut short
    EXPECT_FALSE(StartsWithKeyFrame("", 2));
}

TEST(AsfPacketTest, FindsVideoStreamOfWriterHeaderAndKeyPacketsInItsStream) {
    testsupport::WriterCapture capture;
    AsfEncoder audioOnly(SystemProfile(21), capture.Output());
    ASSERT_TRUE(capture.WaitFor(0, 10s));
    EXPECT_FALSE(FindVideoStream(capture.Header()));

    std::vector<bool> keys;
    std::string header;
    std::mutex mutex;
    AsfEncoderOutput output;
    output.header = [&](std::string bytes) {
        std::lock_guard lock(mutex);
        header = std::move(bytes);
    };
    output.packet = [&](std::string, bool key) {
        std::lock_guard lock(mutex);
        keys.push_back(key);
    };
    {
        AsfEncoder video(SystemProfile(8), output);
        std::this_thread::sleep_for(3s);
    }
    const auto stream = FindVideoStream(header);
    ASSERT_TRUE(stream);
    EXPECT_GE(*stream, 1);
    ASSERT_FALSE(keys.empty());
    EXPECT_NE(std::find(keys.begin(), keys.end(), true), keys.end()) << "no place to start playing";
}
