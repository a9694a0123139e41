#pragma once
// The picture on the screen of an X server: the default screen's root window, copied through
// shared memory when the server offers it, else with XGetImage.

#include "image/Picture.h"

#include <optional>
#include <string>

namespace platform::image {

// The whole screen of `displayName` (empty: $DISPLAY); nullopt when there is no display to
// open (no $DISPLAY, as on a Wayland-only desktop, or the server refuses us). Throws
// std::runtime_error when the display opens but its screen cannot be read.
std::optional<Picture> CaptureRootWindow(const std::string& displayName = {});

} // namespace platform::image
