#pragma once
// GStreamer is initialised once per process, by whichever thread first needs it.

namespace platform::media {

// Initialises GStreamer on the first call; later calls return at once. Throws
// std::runtime_error with the library's text when initialisation fails.
void EnsureGstreamer();

} // namespace platform::media
