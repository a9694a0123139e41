#pragma once
// The Windows Media 8 system profiles by name: the short names the user profiles, the first-run
// wizard and Device.xml rows hold, and the display names the user manager offers.

#include <string_view>

// The index 0..26 of the system profile `ProfileName` names, compared exactly (capitals count),
// short names and display names in table order, the first match winning. An unknown name gives
// 7 ("100Video") when `Video` is true and 21 ("128StereoAudio") when it is false.
int ProfileIndex(std::string_view ProfileName, bool Video);
