/*
 * Checks the bytes MakeChunk, MakeControlChunk and MakeChunkPrefix write: a '$' and a type letter,
 * then a little-endian length of payload plus 8, then a little-endian sequence.
 */
#include "media/MmshChunk.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace platform::media;

namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

} // namespace

TEST(MmshChunkTest, HeaderChunkCarriesBothLengthsSequenceAndStartFlags) {
    const auto chunk = MakeChunk(MmshChunkType::Header, 0x01020304, "ABC");
    // "ABC" gives a length of 3 + 8 = 11, written as 11, 0 and again in bytes 10 and 11. Sequence
    // 0x01020304 is written low byte first, as 4, 3, 2, 1.
    EXPECT_EQ(chunk, Bytes({'$', 'H', 11, 0, 4, 3, 2, 1, 0, 0x0C, 11, 0}) + "ABC");
}

TEST(MmshChunkTest, DataChunkHasNoFlags) {
    const std::string packet(3200, 'p');
    const auto chunk = MakeChunk(MmshChunkType::Data, 7, packet);
    ASSERT_EQ(chunk.size(), 12u + 3200u);
    // 3200 + 8 = 3208 = 0x0C88, written as 0x88, 0x0C.
    EXPECT_EQ(chunk.substr(0, 12), Bytes({'$', 'D', 0x88, 0x0C, 7, 0, 0, 0, 0, 0, 0x88, 0x0C}));
    EXPECT_EQ(chunk.substr(12), packet);
}

TEST(MmshChunkTest, EndAndChangeChunksAreEightBytesWithLengthFour) {
    EXPECT_EQ(MakeControlChunk(MmshChunkType::End), Bytes({'$', 'E', 4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(MakeControlChunk(MmshChunkType::StreamChange), Bytes({'$', 'C', 4, 0, 0, 0, 0, 0}));
}

TEST(MmshChunkTest, LargestPayloadFitsAndOneMoreIsRefused) {
    const auto prefix = MakeChunkPrefix(MmshChunkType::Data, 0, kMaxChunkPayload);
    // Both length bytes at 0xFF fill the 16-bit field, so one more payload byte is refused with
    // length_error.
    EXPECT_EQ(prefix[2], 0xFF);
    EXPECT_EQ(prefix[3], 0xFF);
    EXPECT_THROW(MakeChunkPrefix(MmshChunkType::Data, 0, kMaxChunkPayload + 1), std::length_error);
}
