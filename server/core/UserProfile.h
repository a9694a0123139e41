#pragma once
// A user's streaming profiles, the four profile columns of the user's row in Users.xml.
// The web session's settings and every running station of the user hold one.

#include <string>

namespace platform::data {
class Dataset;
}

class TUserProfile {
public:
    // Starts from the default profiles and loads the user's row (user names ignore case).
    explicit TUserProfile(std::string UserName);
    // Starts from the default profiles and takes the four columns of the current row of
    // `users`, the users table a sign-in has already read and placed on the user's row, so
    // that signing in does not read the file again. Never throws.
    TUserProfile(std::string UserName, platform::data::Dataset& users);

    // Reads the four columns; keeps the current values when the file or the row is missing
    // or the file cannot be read. Never throws.
    void LoadProfile();
    // Writes the four columns into the user's row and saves Users.xml; nothing is created
    // when the file is missing, and a file that cannot be read is left as it is. Never throws.
    void SaveProfile();

    std::string FUserName;
    std::string AudioProfile = "128StereoAudio";
    std::string CustomAudProfile;
    std::string VideoProfile = "256Video";
    std::string CustomVidProfile;

private:
    // The four columns of the current row; all or none are taken. Throws when one is missing.
    void ReadRow(platform::data::Dataset& users);
};
