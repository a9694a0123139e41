#include "StationStart.h"

namespace {

constexpr std::size_t kServerTypeWidth = 10;

// A new thread for the row's station, its start requested; throws when the row cannot be
// read, before any thread exists.
std::shared_ptr<TStationThread> DeviceThread(platform::data::Dataset& row, const StationRuntime& runtime) {
    auto record = ReadStationRow(row, TStationRowKind::Device);
    auto thread = NewStationThread(runtime);
    thread->FRecord = std::move(record);
    thread->FStartRequest = true;
    return thread;
}

std::shared_ptr<TStationThread> DiscThread(platform::data::Dataset& row, const std::string& serverType,
                                           const std::string& startFile, const StationRuntime& runtime) {
    auto record = ReadStationRow(row, TStationRowKind::Disc);
    record.ServerType = CutToWidth(serverType, kServerTypeWidth);
    auto thread = NewStationThread(runtime);
    thread->FRecord = std::move(record);
    thread->FFromLibrary = false;
    thread->FStartFile = startFile;
    thread->FStartRequest = true;
    return thread;
}

bool Matches(OwnedThread& owned, const StationMatch& match) {
    auto* thread = dynamic_cast<TStationThread*>(&owned);
    if (thread == nullptr)
        return false;
    std::lock_guard lock(thread->Mutex());
    return match(thread->FRecord);
}

// The existing thread, or null after starting the one `make` gives (if it gives one).
std::shared_ptr<TStationThread> FindOrStart(StationThreadList& stations, const StationMatch& match,
                                            const std::function<std::shared_ptr<TStationThread>()>& make) {
    std::shared_ptr<TStationThread> made;
    const auto found = stations.FindOrAdd([&](OwnedThread& owned) { return Matches(owned, match); },
                                          [&]() -> StationThreadList::Thread {
                                              try {
                                                  made = make();
                                              } catch (...) {
                                                  made.reset();
                                              }
                                              return made;
                                          });
    if (made && found == made) {
        made->Resume();
        return nullptr;
    }
    return std::dynamic_pointer_cast<TStationThread>(found);
}

} // namespace

int StartDeviceStation(platform::data::Dataset& row, StationThreadList& stations,
                       const StationRuntime& runtime) {
    try {
        // The row is read before the thread joins the list: a row that cannot be read must
        // not leave a thread there that never runs and blocks the station until a restart.
        auto thread = DeviceThread(row, runtime);
        stations.Add(thread);
        thread->Resume();
    } catch (...) {
    }
    return 0;
}

int StartDiscStation(platform::data::Dataset& row, const std::string& serverType,
                     const std::string& startFile, StationThreadList& stations,
                     const StationRuntime& runtime) {
    try {
        auto thread = DiscThread(row, serverType, startFile, runtime);
        stations.Add(thread);
        thread->Resume();
    } catch (...) {
    }
    return 0;
}

std::shared_ptr<TStationThread> FindStationThread(const StationThreadList& stations,
                                                  const StationMatch& match) {
    // Outside the list's lock: a station building its graph holds its own lock a while.
    for (const auto& owned : stations.Snapshot()) {
        if (owned && Matches(*owned, match))
            return std::dynamic_pointer_cast<TStationThread>(owned);
    }
    return nullptr;
}

std::shared_ptr<TStationThread> FindOrStartDeviceStation(platform::data::Dataset& row,
                                                         const StationMatch& match,
                                                         StationThreadList& stations,
                                                         const StationRuntime& runtime) {
    return FindOrStart(stations, match, [&] { return DeviceThread(row, runtime); });
}

std::shared_ptr<TStationThread> FindOrStartDiscStation(platform::data::Dataset& row,
                                                       const std::string& serverType,
                                                       const std::string& startFile,
                                                       const StationMatch& match,
                                                       StationThreadList& stations,
                                                       const StationRuntime& runtime) {
    return FindOrStart(stations, match, [&] { return DiscThread(row, serverType, startFile, runtime); });
}
