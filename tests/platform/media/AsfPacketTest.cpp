#include "media/AsfPacket.h"
#include "media/AsfEncoder.h"
#include "media/StreamTimeline.h"

#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <mutex>
#include <optional>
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
std::string Packet(const std::vector<Payload>& payloads, bool errorCorrection = false,
                   std::uint32_t sendTime = 1000) {
    std::string packet;
    if (errorCorrection) {
        packet.push_back(static_cast<char>(0x82));
        packet.append(2, '\0');
    }
    packet.push_back(0x09);
    packet.push_back(0x5D);
    packet.push_back(0); // padding length
    PutLe(packet, sendTime, 4);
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

TEST(AsfPacketTest, AnyVideoKeyFrameThatBeginsInThePacketIsAStart) {
    struct Case {
        const char* what;
        std::string packet;
        bool holds;
    };
    const Case cases[] = {
        {"audio then video key", Packet({{1, true, 0}, {2, true, 0}}), true},
        {"after error correction data", Packet({{2, true, 0}}, true), true},
        {"audio payloads are all key frames; they do not count", Packet({{1, true, 0}}), false},
        {"a small delta frame before the key frame", Packet({{1, true, 0}, {2, false, 0}, {2, true, 0}}), true},
        {"the end of a delta frame, then a key frame", Packet({{2, false, 700}, {2, true, 0}}), true},
        {"the rest of an earlier key frame is not a start", Packet({{2, true, 700}}), false},
        {"delta frames only", Packet({{2, false, 0}, {2, false, 0}}), false},
        {"cut short", Packet({{2, true, 0}}).substr(0, 14), false},
        {"empty", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoldsKeyFrameStart(c.packet, 2), c.holds) << c.what;
}

TEST(AsfPacketTest, JoinPacketLosesTheVideoBeforeItsKeyFrameAndKeepsItsSize) {
    // a whole delta frame and the end of another before the key frame; the sound stays
    const auto packet = Packet({{2, false, 0}, {1, true, 0}, {2, false, 300}, {2, true, 0}, {2, false, 0}}) +
                        std::string(40, '\0');
    const auto joined = StartAtJoinPoint(packet, 2);
    ASSERT_EQ(joined.size(), packet.size());
    constexpr std::size_t kPrefix = 10; // up to the payload flags; each payload is 22 bytes
    auto payload = [&](int index) { return packet.substr(kPrefix + 22 * static_cast<std::size_t>(index), 22); };
    EXPECT_EQ(static_cast<unsigned char>(joined[2]), 2 * 22); // the padding grew by two payloads
    EXPECT_EQ(static_cast<unsigned char>(joined[9]), 0x80 | 3);
    EXPECT_EQ(joined.substr(kPrefix, 66), payload(1) + payload(3) + payload(4));
    EXPECT_EQ(joined.substr(kPrefix + 66), std::string(40 + 44, '\0'));
    EXPECT_TRUE(HoldsKeyFrameStart(joined, 2));
    // Nothing to leave out, or no key frame: as it is.
    const auto clean = Packet({{1, true, 0}, {2, true, 0}});
    EXPECT_EQ(StartAtJoinPoint(clean, 2), clean);
    const auto deltas = Packet({{2, false, 0}});
    EXPECT_EQ(StartAtJoinPoint(deltas, 2), deltas);
}

TEST(AsfPacketTest, JoinPacketStartsEveryStreamAtTheBeginningOfAMediaObject) {
    struct Case {
        const char* what;
        std::vector<Payload> payloads;
        std::optional<int> video;
        std::vector<std::size_t> kept; // indexes of the payloads a joining player gets
    };
    const Case cases[] = {
        {"sound only: the end of a frame, then whole frames", {{1, true, 288}, {1, true, 0}, {1, true, 0}}, std::nullopt, {1, 2}},
        {"sound only: two streams, each cut at its first frame",
         {{1, true, 100}, {3, true, 40}, {3, true, 0}, {1, true, 0}}, std::nullopt, {2, 3}},
        {"sound only: nothing to leave out", {{1, true, 0}, {1, true, 0}}, std::nullopt, {0, 1}},
        {"with video: the end of a sound frame goes too", {{1, true, 200}, {2, true, 0}, {1, true, 0}}, 2, {1, 2}},
    };
    for (const auto& c : cases) {
        const auto packet = Packet(c.payloads) + std::string(30, '\0');
        const auto joined = StartAtJoinPoint(packet, c.video);
        ASSERT_EQ(joined.size(), packet.size()) << c.what;
        constexpr std::size_t kPrefix = 10; // up to the payload flags; each payload is 22 bytes
        std::string expected;
        for (const auto index : c.kept)
            expected += packet.substr(kPrefix + 22 * index, 22);
        EXPECT_EQ(static_cast<unsigned char>(joined[9]), 0x80 | c.kept.size()) << c.what;
        EXPECT_EQ(joined.substr(kPrefix, expected.size()), expected) << c.what;
        EXPECT_EQ(static_cast<unsigned char>(joined[2]), 22 * (c.payloads.size() - c.kept.size())) << c.what;
    }
    // A packet holding only the middle of a frame is no place to start, and stays as it is.
    const auto middle = Packet({{1, true, 300}});
    EXPECT_FALSE(HoldsObjectStart(middle));
    EXPECT_EQ(StartAtJoinPoint(middle, std::nullopt), middle);
    EXPECT_TRUE(HoldsObjectStart(Packet({{1, true, 300}, {1, true, 0}})));
}

TEST(AsfPacketTest, SendTimeIsReadBehindErrorCorrection) {
    EXPECT_EQ(PacketSendTime(Packet({{1, true, 0}})), 1000u);
    EXPECT_EQ(PacketSendTime(Packet({{1, true, 0}}, true)), 1000u);
    EXPECT_EQ(PacketSendTime(Packet({{1, true, 0}}).substr(0, 5)), std::nullopt);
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

namespace {

// A header object with a file properties object (packet size 3200, preroll 3100 ms) and the
// 50 bytes of the data object that follow it.
std::string SmallHeader() {
    static constexpr unsigned char kHeaderGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                      0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    static constexpr unsigned char kFileGuid[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                                    0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
    std::string file(reinterpret_cast<const char*>(kFileGuid), 16);
    PutLe(file, 104, 8);
    file.append(56, '\0');
    PutLe(file, 3100, 8); // preroll
    PutLe(file, 1, 4);    // flags: broadcast
    PutLe(file, 3200, 4);
    PutLe(file, 3200, 4);
    PutLe(file, 128000, 4);
    std::string header(reinterpret_cast<const char*>(kHeaderGuid), 16);
    PutLe(header, 30 + file.size(), 8);
    PutLe(header, 1, 4);
    header.push_back(1);
    header.push_back(2);
    return header + file + std::string(50, 'd');
}

std::uint64_t Le(const std::string& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

} // namespace

TEST(AsfPacketTest, HeaderForPlayersIsPaddedToTheBlockAndStillReads) {
    const auto header = SmallHeader();
    const auto sent = HeaderForPlayers(header, 4096);
    ASSERT_EQ(sent.size(), 4096u + 50u);
    EXPECT_EQ(Le(sent, 16, 8), 4096u);           // header object size
    EXPECT_EQ(Le(sent, 24, 4), 2u);              // one object more: the padding
    EXPECT_EQ(sent.substr(sent.size() - 50), std::string(50, 'd'));
    EXPECT_EQ(sent.substr(0, 16), header.substr(0, 16));
    EXPECT_EQ(sent.substr(30, 104), header.substr(30, 104)); // file properties untouched
    EXPECT_EQ(FindPreroll(sent), std::chrono::milliseconds(3100));
    // One packet into the header a packet-by-packet reader finds a packet it cannot read:
    // word-sized padding as long as the packet, no room for the payload.
    EXPECT_EQ(static_cast<unsigned char>(sent[3200]), 0x10);
    EXPECT_EQ(Le(sent, 3202, 2), 3200u);
    EXPECT_EQ(sent[3210], 1);
    // Not a header: as it is.
    EXPECT_EQ(HeaderForPlayers("not a header", 4096), "not a header");
}

TEST(AsfPacketTest, WriterHeadersKeepTheirStreamsWhenPadded) {
    testsupport::WriterCapture capture;
    AsfEncoder video(SystemProfile(8), capture.Output());
    ASSERT_TRUE(capture.WaitFor(0, 10s));
    const auto sent = HeaderForPlayers(capture.Header(), 4096);
    EXPECT_EQ(sent.size() % 4096, 50u);
    EXPECT_EQ(FindVideoStream(sent), FindVideoStream(capture.Header()));
    EXPECT_EQ(FindPreroll(sent), std::chrono::milliseconds(5000));
}

TEST(AsfPacketTest, TheBoundaryPacketFillsOnePacketWithEmptySoundAndAnnouncesOneMorePayload) {
    testsupport::WriterCapture capture;
    AsfEncoder video(SystemProfile(8), capture.Output());
    ASSERT_TRUE(capture.WaitFor(0, 10s));
    const auto header = HeaderForPlayers(capture.Header(), 4096);
    const auto packet = StreamBoundaryPacket(header, 123456);
    ASSERT_EQ(packet.size(), 3200u); // the header's packet size
    EXPECT_EQ(PacketSendTime(packet), 123456u);
    EXPECT_EQ(static_cast<unsigned char>(packet[12]), 0x82); // two payloads, word lengths
    const int stream = packet[13] & 0x7F;
    EXPECT_NE(stream, FindVideoStream(header));              // the sound: nothing to wait for
    EXPECT_EQ(packet[19], 1);                                 // compressed
    EXPECT_EQ(Le(packet, 21, 2), packet.size() - 23);         // up to the packet's end
    EXPECT_EQ(packet.find_first_not_of('\0', 23), std::string::npos); // every sub-payload empty
    EXPECT_FALSE(HoldsKeyFrameStart(packet, *FindVideoStream(header)));
    EXPECT_EQ(StreamBoundaryPacket("not a header", 0), "");
}

TEST(AsfPacketTest, ShiftedPacketsMoveTheirSendAndPresentationTimes) {
    // Replicated data: the presentation time follows the media object's size.
    auto packet = Packet({{1, true, 0}});
    constexpr std::size_t kPresentationAt = 21;
    const auto before = Le(packet, kPresentationAt, 4);
    ASSERT_TRUE(ShiftPacketTimes(packet, 500));
    EXPECT_EQ(PacketSendTime(packet), 1500u);
    EXPECT_EQ(Le(packet, kPresentationAt, 4), before + 500);
    // A compressed payload keeps its presentation time in its offset field.
    testsupport::WriterCapture capture;
    AsfEncoder audio(SystemProfile(19), capture.Output());
    ASSERT_TRUE(capture.WaitFor(0, 10s));
    auto boundary = StreamBoundaryPacket(capture.Header(), 1000);
    boundary[12] = static_cast<char>(0x81); // its one compressed payload alone, readable to the end
    const auto presented = Le(boundary, 15, 4);
    ASSERT_TRUE(ShiftPacketTimes(boundary, 250));
    EXPECT_EQ(PacketSendTime(boundary), 1250u);
    EXPECT_EQ(Le(boundary, 15, 4), presented + 250);
    // A packet that cannot be read is left as it is.
    auto cut = Packet({{1, true, 0}}).substr(0, 15);
    const auto original = cut;
    EXPECT_FALSE(ShiftPacketTimes(cut, 500));
    EXPECT_EQ(cut, original);
}

// A rebuilt writer starts its times near zero again; players keep the first stream's times.
TEST(AsfPacketTest, StreamTimeGoesOnRisingAcrossARebuild) {
    StreamTimeline timeline;
    const auto start = StreamTimeline::Clock::now();
    auto send = [&](std::uint32_t sendTime, std::chrono::milliseconds arrived) {
        auto bytes = std::make_shared<const std::string>(Packet({{1, true, 0}}, false, sendTime));
        return *PacketSendTime(*timeline.Continue(bytes, start + arrived));
    };
    EXPECT_EQ(send(1000, 0ms), 1000u);
    EXPECT_EQ(send(2000, 1000ms), 2000u);
    timeline.StartNewStream();
    EXPECT_EQ(send(5, 1300ms), 2300u); // on from where the stream was, after the rebuild's pause
    EXPECT_EQ(send(105, 1400ms), 2400u);
    timeline.StartNewStream();
    EXPECT_EQ(send(0, 1400ms), 2400u);
    EXPECT_EQ(timeline.LastSendTime(), 2400u);
}
