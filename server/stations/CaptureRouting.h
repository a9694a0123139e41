#pragma once
// Choosing capture devices by name, routing a capture card's inputs and tuning its tuner. The
// card is seen through two small interfaces (a crossbar of input and output pins, a tuner) so
// that the routing rules work the same on V4L2 devices and on the fakes of the tests.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using HResult = std::int32_t;
inline constexpr HResult kSOk = 0;
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005u);

// Physical connector types of crossbar pins.
enum TPhysicalConnector : std::int32_t {
    PhysConn_Video_Tuner = 0x0001,
    PhysConn_Video_Composite = 0x0002,
    PhysConn_Video_SVideo = 0x0003,
    PhysConn_Audio_Tuner = 0x1000,
    PhysConn_Audio_Line = 0x1001,
    PhysConn_Audio_Mic = 0x1002,
};

struct CrossbarPinInfo {
    std::int32_t relatedPin = -1;  // the input that goes with this one (tuner video and audio)
    std::int32_t physicalType = 0;
};

class ICrossbar {
public:
    virtual ~ICrossbar() = default;
    virtual HResult PinCounts(std::int32_t& outputs, std::int32_t& inputs) = 0;
    virtual HResult InputPinInfo(std::int32_t input, CrossbarPinInfo& info) = 0;
    virtual HResult OutputPinInfo(std::int32_t output, CrossbarPinInfo& info) = 0;
    virtual HResult CanRoute(std::int32_t output, std::int32_t input) = 0;
    virtual HResult Route(std::int32_t output, std::int32_t input) = 0;
};

class ITvTuner {
public:
    virtual ~ITvTuner() = default;
    virtual HResult AutoTune(std::int32_t channel) = 0;
};

// Routes the first input of `physicalType`, and the input related to it, each to the first
// output that can take it. E_FAIL when there is no such input or no output takes one.
HResult RouteCrossbarInput(ICrossbar* crossbar, std::int32_t physicalType);
// The card's fixed video inputs (S-Video 0, tuner 1, composite 2) by the names of the TV page.
void SelectTVInput(ICrossbar* crossbar, std::string_view inputName);
void SetTunerChannel(ITvTuner* tuner, std::int32_t channel);

// A capture device as the device list shows it.
struct CaptureDevice {
    std::string displayName;
    std::string id;  // what the graph needs to open it
    std::string v4l2Path{};  // the V4L2 node whose inputs and tuner a video device has, if any
    bool testTuner = false;  // the test video source: a tuner that only keeps its channel
};

// The first device whose name equals `name`, both upper-cased.
std::optional<std::size_t> ChooseAudioDevice(const std::vector<CaptureDevice>& devices,
                                             std::string_view name);
// Among the devices named `name`, number `deviceIndex` (1 = the first); with 0, or more than
// there are, the last of them.
std::optional<std::size_t> ChooseVideoDevice(const std::vector<CaptureDevice>& devices,
                                             std::string_view name, std::int32_t deviceIndex);
