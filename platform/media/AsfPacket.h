#pragma once
// Just enough of the ASF layout to tell where a player may start: which stream of a header is
// the video, how much the header asks players to buffer, and whether a data packet holds the
// start of a video key frame.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::media {

// The number of the first video stream the header object declares; none for audio only.
std::optional<int> FindVideoStream(std::string_view header) noexcept;

// The preroll the header's file properties give: how much of the stream a player buffers
// before it starts. None when the header has no readable file properties.
std::optional<std::chrono::milliseconds> FindPreroll(std::string_view header) noexcept;

// The header (header object and the start of the data object) as players are sent it, with a
// padding object that brings the header object to a multiple of `block` bytes, for players that
// meet a new header in the middle of a stream:
// - a client that keeps the length of the first header it got (ffmpeg) then finds later
//   headers no longer, and stays in step with the packets that follow;
// - a client that reads such a header as if it were a data packet and skips one packet's worth
//   (VLC 3 when the header does not follow a StreamBoundaryPacket) finds, one packet size in,
//   a packet it cannot read, and ends its input cleanly instead of reading everything after
//   it out of step. Opening the stream again then gets the new header.
// A header that cannot be read is returned as it is.
std::string HeaderForPlayers(std::string_view header, std::size_t block);

// The last data packet a player is sent before a new header, built for the old header `header`
// at send time `sendTime`. A packet-by-packet reader that looks for a new header only where a
// packet fails to read (VLC 3) would otherwise meet the new header where it expects a packet
// and skip through it. This packet has the old packet size and announces two payloads: the
// first is read whole and hands nothing to any decoder (compressed, every sub-payload empty, of
// the header's first audio stream, else its first stream) and fills the packet, so the second
// fails right at the packet's end: the reader then finds the new header there and plays on
// with it. Other readers skip it as a packet of empty payloads. Empty when `header` cannot be
// read.
std::string StreamBoundaryPacket(std::string_view header, std::uint32_t sendTime);

// When a data packet is to be sent, in milliseconds of the stream; none when it cannot be read.
std::optional<std::uint32_t> PacketSendTime(std::string_view packet) noexcept;

// Moves `packet` `offset` milliseconds later: its send time and the presentation time of each
// payload. A stream rebuilt under connected players goes on from where the old one was, for a
// player that keeps the first header's timeline. False, and the packet unchanged, when it
// cannot be read.
bool ShiftPacketTimes(std::string& packet, std::uint32_t offset) noexcept;

// True when a key frame of stream `videoStream` begins in `packet`, in any of its payloads;
// false when none does or when the packet cannot be read.
bool HoldsKeyFrameStart(std::string_view packet, int videoStream) noexcept;

// True when a media object of any stream begins in `packet`: where a player of a stream
// without video can start. False when none does or the packet cannot be read.
bool HoldsObjectStart(std::string_view packet) noexcept;

// `packet` as a player joining there gets it: each stream's payloads before its first start in
// the packet left out (for `videoStream`, the start of a key frame; for every other stream, the
// beginning of a media object), their room added to the padding, so that every decoder starts
// with a whole frame. The packet as it is when nothing is to be left out, nothing would be
// left, or it cannot be rewritten so.
std::string StartAtJoinPoint(std::string_view packet, std::optional<int> videoStream);

} // namespace platform::media
