// The device pages' controls of a station thread: power requests, and tuning and routing of
// a running capture card under the station's lock.
#include "StationThread.h"

namespace {

constexpr std::size_t kTVInputWidth = 20;

} // namespace

void TStationThread::RequestPower(bool on) {
    std::lock_guard lock(FMutex);
    if (!on) {
        FStartRequest = false;
        FRestartRequest = false;
        FStopRequest = true;
        return;
    }
    if (FStation && !FStation->FGraph) {
        // A failed build keeps its station, and a start does nothing until a stop.
        FStopRequest = true;
        FRestartRequest = true;
        return;
    }
    FStopRequest = false;
    FStartRequest = true;
}

bool TStationThread::StationIsUp() {
    std::lock_guard lock(FMutex);
    if (FStopRequest && !FRestartRequest)
        return false;
    if (FStartRequest || FRestartRequest)
        return true;
    return FStation && FStation->FGraph && !FStopped;
}

void TStationThread::RouteTVInput(const std::string& input) {
    std::lock_guard lock(FMutex);
    if (FStation && FStation->FGraph) {
        RouteCrossbarInput(FStation->FGraph->VideoCrossbar(),
                           input == "TV Tuner" ? PhysConn_Audio_Tuner : PhysConn_Audio_Line);
    }
    FRecord.TVInput = CutToWidth(input, kTVInputWidth);
}

void TStationThread::TuneChannel(std::int32_t channel) {
    std::lock_guard lock(FMutex);
    if (FStation && FStation->FGraph)
        SetTunerChannel(FStation->FGraph->Tuner(), channel);
    FRecord.TVStation = channel;
}
