#include "capture/CaptureDevices.h"

#include "media/GstHandles.h"
#include "media/GstInit.h"

#include <gst/gst.h>

#include <cstdlib>
#include <cstring>

namespace platform::capture {

namespace {

// Owns the device list the monitor hands out, and the references in it.
class DeviceList {
public:
    explicit DeviceList(GList* owned) noexcept : list_(owned) {}
    ~DeviceList() { g_list_free_full(list_, gst_object_unref); }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
    GList* get() const noexcept { return list_; }

private:
    GList* list_;
};

// Owns a GstStructure that a call returned.
class StructureRef {
public:
    explicit StructureRef(GstStructure* owned) noexcept : structure_(owned) {}
    ~StructureRef() {
        if (structure_ != nullptr)
            gst_structure_free(structure_);
    }
    StructureRef(const StructureRef&) = delete;
    StructureRef& operator=(const StructureRef&) = delete;
    std::string Text(const char* field) const {
        const char* value = structure_ ? gst_structure_get_string(structure_, field) : nullptr;
        return value ? value : "";
    }

private:
    GstStructure* structure_;
};

bool TestDevicesWanted() {
    const char* value = std::getenv("HALVIK_TEST_DEVICES");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

CaptureDeviceInfo Describe(GstDevice* device, DeviceKind kind) {
    CaptureDeviceInfo info;
    media::GCharPtr name(gst_device_get_display_name(device));
    info.displayName = name ? name.get() : "";
    const StructureRef properties(gst_device_get_properties(device));
    const auto api = properties.Text("device.api");
    if (kind == DeviceKind::Video && api == "v4l2") {
        info.v4l2Path = properties.Text("device.path");
        if (!info.v4l2Path.empty())
            info.source = "v4l2src device=\"" + info.v4l2Path + "\"";
    } else if (kind == DeviceKind::Audio && api == "alsa") {
        const auto card = properties.Text("alsa.card");
        const auto pcm = properties.Text("alsa.device");
        if (!card.empty())
            info.source = "alsasrc device=\"hw:" + card + "," + (pcm.empty() ? "0" : pcm) + "\"";
    } else if (kind == DeviceKind::Audio && api == "pulse") {
        const auto internal = properties.Text("device.name");
        if (!internal.empty())
            info.source = "pulsesrc device=\"" + internal + "\"";
    }
    return info;
}

} // namespace

std::vector<CaptureDeviceInfo> TestCaptureDevices(DeviceKind kind) {
    if (kind == DeviceKind::Video)
        return {{kTestVideoSourceName, "videotestsrc is-live=true pattern=smpte", ""}};
    return {{kTestAudioSourceName, "audiotestsrc is-live=true wave=sine freq=440", ""}};
}

std::vector<CaptureDeviceInfo> ListCaptureDevices(DeviceKind kind) {
    media::EnsureGstreamer();
    std::vector<CaptureDeviceInfo> devices;
    media::GObjectRef<GstDeviceMonitor> monitor(gst_device_monitor_new());
    gst_device_monitor_add_filter(monitor.get(), kind == DeviceKind::Video ? "Video/Source" : "Audio/Source",
                                  nullptr);
    // Providers that cannot probe only report devices once the monitor runs.
    const bool started = gst_device_monitor_start(monitor.get());
    {
        const DeviceList found(gst_device_monitor_get_devices(monitor.get()));
        for (GList* item = found.get(); item != nullptr; item = item->next)
            devices.push_back(Describe(GST_DEVICE(item->data), kind));
    }
    if (started)
        gst_device_monitor_stop(monitor.get());
    if (TestDevicesWanted())
        for (auto& device : TestCaptureDevices(kind))
            devices.push_back(std::move(device));
    return devices;
}

} // namespace platform::capture
