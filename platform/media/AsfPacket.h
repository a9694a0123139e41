#pragma once
// Just enough of the ASF layout to tell where a player may start: which stream of a header is
// the video, and whether a data packet's first new video frame is a key frame.

#include <optional>
#include <string_view>

namespace platform::media {

// The number of the first video stream the header object declares; none for audio only.
std::optional<int> FindVideoStream(std::string_view header) noexcept;

// True when the first video frame that begins in `packet` (of stream `videoStream`) is a key
// frame; false when it is not, when no frame of the stream begins in it, or when the packet
// cannot be read.
bool StartsWithKeyFrame(std::string_view packet, int videoStream) noexcept;

} // namespace platform::media
