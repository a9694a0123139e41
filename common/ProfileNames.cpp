#include "ProfileNames.h"

void AudioProfileNames(std::vector<std::string>& list) {
    list = {"28k Mono Audio",   "28k Stereo Audio", "32k Stereo Audio", "48k Stereo Audio",
            "64k Stereo Audio", "96k Stereo Audio", "128k Stereo Audio"};
}

void VideoProfileNames(std::vector<std::string>& list) {
    list = {"28k Video",      "56k Video",      "100k Video",     "256k Video",
            "350k Video",     "450k Video",     "150k Video PDA", "250k Video PDA",
            "56k Video MBR",  "350k PAL Video", "700k PAL Video", "FAIR VBR Video",
            "HIGH VBR Video", "BEST VBR Video"};
}
