#pragma once
// A capture station's graph on the real writer: the chosen audio and video devices play live
// into the station object's ASF writer, and a V4L2 video device lends its inputs and tuner as
// the station's crossbar and tuner; the test video source brings a tuner of its own.

#include "CaptureRoutingV4l2.h"
#include "StationGraph.h"
#include "StationObject.h"

#include "capture/V4l2Device.h"

#include <memory>
#include <optional>
#include <string>

// The broadcast channel table that main.ini [TV] ChannelTable names ("us-bcast" by default).
std::string ConfiguredChannelTable();

class WriterCaptureGraph : public IStationGraph {
public:
    // Creates the writer with the station's profile, starts its network sink and plays the
    // devices. Throws std::runtime_error when the writer cannot start or no device opens.
    WriterCaptureGraph(const GraphRequest& request, const std::optional<CaptureDevice>& audio,
                        const std::optional<CaptureDevice>& video, const std::string& bindAddress);

    bool IsActive() const noexcept override;
    // A capture station plays no files.
    HResult ApplyFileProfile(std::string& currentFile) override;
    void Clear() override { Stop(); }
    void RenderFile(const std::string& storedPath) override;
    // Plays the devices again after a stop; players stay connected meanwhile.
    void Run() override;
    void Stop() override;
    ITvTuner* Tuner() override { return FTuner.get(); }
    ICrossbar* VideoCrossbar() override { return FCrossbar.get(); }
    // The card's audio inputs are inputs of its one crossbar.
    ICrossbar* AudioCrossbar(bool /*upstreamOnly*/) override { return FCrossbar.get(); }

private:
    void PlayDevices();
    void OpenCard(const std::string& v4l2Path);

    TStationObject FStation;
    std::string FAudioSource;
    std::string FVideoSource;
    bool FPlaying = false;
    std::unique_ptr<platform::capture::V4l2Device> FCard;
    std::unique_ptr<V4l2Crossbar> FCrossbar;
    std::unique_ptr<ITvTuner> FTuner;
};
