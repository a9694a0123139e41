#pragma once
// The streaming profile names the user manager offers for a user's audio and video streams and
// gives to new users; the server maps each to its Windows Media 8 system profile.

#include <string>
#include <vector>

// Clears `list` and fills it with the seven audio profile names, lowest rate first.
void AudioProfileNames(std::vector<std::string>& list);

// Clears `list` and fills it with the fourteen video profile names.
void VideoProfileNames(std::vector<std::string>& list);

// What a new account gets.
inline constexpr const char* kNewUserAudioProfile = "128k Stereo Audio";
inline constexpr const char* kNewUserVideoProfile = "256k Video";
