#pragma once
// The capture devices of the machine, from GStreamer's device monitor, by display name and in
// one order that every caller shares (the monitor's own). With HALVIK_TEST_DEVICES=1 a live
// test video source and a live test audio source follow them, so that capture stations run
// on machines without hardware.

#include <string>
#include <vector>

namespace platform::capture {

enum class DeviceKind { Video, Audio };

struct CaptureDeviceInfo {
    std::string displayName;
    // The GStreamer source element that opens the device, as a launch description
    // ("v4l2src device=/dev/video0"); empty when the device cannot be opened by description.
    std::string source;
    std::string v4l2Path;  // the V4L2 node of a video device, for its inputs and tuner
    bool testTuner = false;  // the test video source, whose tuner only keeps its channel
};

inline constexpr const char* kTestVideoSourceName = "Test Video Source";
inline constexpr const char* kTestAudioSourceName = "Test Audio Source";

// Throws std::runtime_error when GStreamer cannot be initialised.
std::vector<CaptureDeviceInfo> ListCaptureDevices(DeviceKind kind);

// The test provider's devices of `kind`.
std::vector<CaptureDeviceInfo> TestCaptureDevices(DeviceKind kind);

} // namespace platform::capture
