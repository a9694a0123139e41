#include "ProfileIndex.h"

#include <array>

namespace {

struct ProfileName {
    std::string_view shortName;
    std::string_view displayName; // empty: the user manager offers none
};

// Some display names name other rates than their short names ("350k Video" is "384Video"):
// they are what the user manager always offered, so they stay as they are.
constexpr std::array<ProfileName, 27> kProfileNames{{
    {"255VideoPDA", "250k Video PDA"},
    {"150VideoPDA", "150k Video PDA"},
    {"28856VideoMBR", "56k Video MBR"},
    {"100768VideoMBR", ""},
    {"288100VideoMBR", ""},
    {"288Video", "28k Video"},
    {"56Video", "56k Video"},
    {"100Video", "100k Video"},
    {"256Video", "256k Video"},
    {"384Video", "350k Video"},
    {"768Video", "450k Video"},
    {"700NTSCVideo", ""},
    {"1400NTSCVideo", ""},
    {"384PALVideo", "350k PAL Video"},
    {"700PALVideo", "700k PAL Video"},
    {"288MonoAudio", "28k Mono Audio"},
    {"288StereoAudio", "28k Stereo Audio"},
    {"32StereoAudio", "32k Stereo Audio"},
    {"48StereoAudio", "48k Stereo Audio"},
    {"64StereoAudio", "64k Stereo Audio"},
    {"96StereoAudio", "96k Stereo Audio"},
    {"128StereoAudio", "128k Stereo Audio"},
    {"288VideoOnly", ""},
    {"56VideoOnly", "56k Video Only"},
    {"FAIRVBRVideo", "FAIR VBR Video"},
    {"HIGHVBRVideo", "HIGH VBR Video"},
    {"BESTVBRVideo", "BEST VBR Video"},
}};

constexpr int kDefaultVideoProfile = 7;
constexpr int kDefaultAudioProfile = 21;

} // namespace

int ProfileIndex(std::string_view ProfileName, bool Video) {
    for (std::size_t index = 0; index < kProfileNames.size(); ++index) {
        const auto& names = kProfileNames[index];
        // A profile without a display name must not match the empty name.
        if (ProfileName == names.shortName || (!names.displayName.empty() && ProfileName == names.displayName))
            return static_cast<int>(index);
    }
    return Video ? kDefaultVideoProfile : kDefaultAudioProfile;
}
