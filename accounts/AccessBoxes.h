#pragma once
// The page-access check boxes of the main window's "Security Access" group and the wizard's
// "Security" page, in the order both show them.

#include "UserAccounts.h"

struct AccessBox {
    const char* Field;
    const char* Caption;
    bool NewUserValues::*Value;
};

inline constexpr AccessBox kAccessBoxes[] = {
    {"AudioAccess", "Audio Library", &NewUserValues::AudioAccess},
    {"VideoAccess", "Video Library", &NewUserValues::VideoAccess},
    {"ImageAccess", "Image Library", &NewUserValues::ImageAccess},
    {"TVAccess", "TV Tuner", &NewUserValues::TVAccess},
    {"DVDAccess", "DVD/CD", &NewUserValues::DVDAccess},
    {"DesktopAccess", "Desktop", &NewUserValues::DesktopAccess},
    {"CameraAccess", "Camera", &NewUserValues::CameraAccess},
    {"AdminAccess", "Administrator", &NewUserValues::AdminAccess},
};
