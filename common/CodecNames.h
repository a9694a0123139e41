#pragma once
// Descriptions of video compression codes, for the media details a player or a page shows.

#include <string>
#include <string_view>

// The description of a four-character compression code (ASCII case ignored), or
// "Unknown Codec".
std::string CodecName(std::string_view code);
