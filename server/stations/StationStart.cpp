#include "StationStart.h"

namespace {

constexpr std::size_t kServerTypeWidth = 10;

int StartStationThread(std::shared_ptr<TStationThread> thread, StationThreadList& stations) {
    thread->FStartRequest = true;
    stations.Add(thread);
    thread->Resume();
    return 0;
}

} // namespace

int StartDeviceStation(platform::data::Dataset& row, StationThreadList& stations,
                       const StationRuntime& runtime) {
    try {
        // The row is read before the thread joins the list: a row that cannot be read must
        // not leave a thread there that never runs and blocks the station until a restart.
        auto record = ReadStationRow(row, TStationRowKind::Device);
        auto thread = NewStationThread(runtime);
        thread->FRecord = std::move(record);
        return StartStationThread(std::move(thread), stations);
    } catch (...) {
        return 0;
    }
}

int StartDiscStation(platform::data::Dataset& row, const std::string& serverType,
                     const std::string& startFile, StationThreadList& stations,
                     const StationRuntime& runtime) {
    try {
        auto record = ReadStationRow(row, TStationRowKind::Disc);
        record.ServerType = CutToWidth(serverType, kServerTypeWidth);
        auto thread = NewStationThread(runtime);
        thread->FRecord = std::move(record);
        thread->FFromLibrary = false;
        thread->FStartFile = startFile;
        return StartStationThread(std::move(thread), stations);
    } catch (...) {
        return 0;
    }
}
