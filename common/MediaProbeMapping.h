#pragma once
// The media details of a file from the neutral stream records of the platform layer: the
// names of major types, subtypes, format types and wave format tags, and the texts of lengths
// and compression codes.

#include "EnumVid.h"
#include "media/StreamRecord.h"

#include <cstdint>
#include <string>
#include <vector>

// Seconds as "mm:ss", or "hh:mm:ss" from one hour up; parts grow beyond two digits as needed.
std::string FormatDuration(std::int64_t seconds);

// A compression code as text: 0 to 3 by name ("RGB", "RLE8", "RLE4", "BITFIELDS"), else its
// four characters, lowest byte first, up to the first zero byte.
std::string CompressionCodeText(std::uint32_t code);

// The name of a wave format tag, "Unknown" for a tag without one.
std::string WaveFormatTagName(std::uint16_t tag);

// Writes the fields that one stream's kind, subtype and format call for.
void ApplyStream(EnumVid& details, const platform::media::StreamRecord& stream);

// The details of a file whose streams are `streams`, in order.
EnumVid MapStreams(const std::vector<platform::media::StreamRecord>& streams);
