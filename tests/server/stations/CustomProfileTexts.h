#pragma once
// Custom ".prx" profile texts for station tests: two the writer encodes and one it refuses.

#include <string>

namespace stationtest {

// WMA9 (format tag 354): a codec the writer cannot encode.
inline const std::string kRejectedProfile =
    "<profile name=\"wma9\"><streamconfig "
    "majortype=\"{73647561-0000-0010-8000-00AA00389B71}\" bitrate=\"64000\">"
    "<wmmediatype><waveformatex wFormatTag=\"354\" nChannels=\"2\" "
    "nSamplesPerSec=\"44100\"/></wmmediatype></streamconfig></profile>";

// WMA2 at 48 kbit/s, mono 22,050 Hz.
inline const std::string kAudioProfile =
    "<profile name=\"Radio 48\"><streamconfig "
    "majortype=\"{73647561-0000-0010-8000-00AA00389B71}\" bitrate=\"48000\">"
    "<wmmediatype><waveformatex wFormatTag=\"353\" nChannels=\"1\" "
    "nSamplesPerSec=\"22050\"/></wmmediatype></streamconfig></profile>";

// WMV2 at 300 kbit/s, 320x240, about 30 frames a second.
inline const std::string kVideoProfile =
    "<profile name=\"Clip 300\"><streamconfig "
    "majortype=\"{73646976-0000-0010-8000-00AA00389B71}\" bitrate=\"300000\">"
    "<wmmediatype><videoinfoheader dwbitrate=\"300000\" avgtimeperframe=\"333667\">"
    "<bitmapinfoheader biwidth=\"320\" biheight=\"240\" bicompression=\"WMV2\"/>"
    "</videoinfoheader></wmmediatype></streamconfig></profile>";

} // namespace stationtest
