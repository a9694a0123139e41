/*
 * Lists audio or video capture devices through a GStreamer device monitor. Each device becomes a
 * display name plus, for V4L2, ALSA and PulseAudio devices, a pipeline source description; other
 * APIs leave the source empty. When HALVIK_TEST_DEVICES is exactly "1", test sources are appended
 * after the real devices.
 */
#include "capture/CaptureDevices.h"

#include "media/GstHandles.h"
#include "media/GstInit.h"

#include <gst/gst.h>

#include <cstdlib>
#include <cstring>

namespace platform::capture {

namespace {

// A text field of a device's properties; empty when it has none.
std::string Text(const media::GstRef<GstStructure>& properties, const char* field) {
    // Null properties, or a missing field, give an empty string.
    const char* value = properties ? gst_structure_get_string(properties.get(), field) : nullptr;
    return value ? value : "";
}

bool TestDevicesWanted() {
    const char* value = std::getenv("HALVIK_TEST_DEVICES");
    // Only the exact value "1" turns the test devices on.
    return value != nullptr && std::strcmp(value, "1") == 0;
}

CaptureDeviceInfo Describe(GstDevice* device, DeviceKind kind) {
    CaptureDeviceInfo info;
    media::GCharPtr name(gst_device_get_display_name(device));
    info.displayName = name ? name.get() : "";
    const auto properties = media::Adopt(gst_device_get_properties(device));
    const auto api = Text(properties, "device.api");
    if (kind == DeviceKind::Video && api == "v4l2") {
        info.v4l2Path = Text(properties, "device.path");
        // A V4L2 device without a path gets no source.
        if (!info.v4l2Path.empty())
            info.source = "v4l2src device=\"" + info.v4l2Path + "\"";
    } else if (kind == DeviceKind::Audio && api == "alsa") {
        const auto card = Text(properties, "alsa.card");
        const auto pcm = Text(properties, "alsa.device");
        if (!card.empty())
            info.source = "alsasrc device=\"hw:" + card + "," + (pcm.empty() ? "0" : pcm) + "\"";
    } else if (kind == DeviceKind::Audio && api == "pulse") {
        const auto internal = Text(properties, "device.name");
        if (!internal.empty())
            info.source = "pulsesrc device=\"" + internal + "\"";
    }
    return info;
}

} // namespace

std::vector<CaptureDeviceInfo> TestCaptureDevices(DeviceKind kind) {
    if (kind == DeviceKind::Video)
        return {{kTestVideoSourceName, "videotestsrc is-live=true pattern=smpte", "", true}};
    return {{kTestAudioSourceName, "audiotestsrc is-live=true wave=sine freq=440", ""}};
}

std::vector<CaptureDeviceInfo> ListCaptureDevices(DeviceKind kind) {
    media::EnsureGstreamer();
    std::vector<CaptureDeviceInfo> devices;
    const auto monitor = media::Adopt(gst_device_monitor_new());
    gst_device_monitor_add_filter(monitor.get(), kind == DeviceKind::Video ? "Video/Source" : "Audio/Source",
                                  nullptr);
    // Providers that cannot probe only report devices once the monitor runs.
    const bool started = gst_device_monitor_start(monitor.get());
    {
        // The device list is released at the end of this block, before the monitor is stopped.
        const media::RefList<GstDevice> found(gst_device_monitor_get_devices(monitor.get()));
        for (GstDevice* device : found)
            devices.push_back(Describe(device, kind));
    }
    if (started)
        gst_device_monitor_stop(monitor.get());
    if (TestDevicesWanted())
        for (auto& device : TestCaptureDevices(kind))
            devices.push_back(std::move(device));
    return devices;
}

} // namespace platform::capture
