#pragma once
// Starting the stations of Device.xml rows from the device pages: the row becomes the record
// of a new station thread, which joins the server's station list and builds the station on
// its first pass.

#include "StationThread.h"
#include "StationThreadList.h"

#include "data/Dataset.h"

#include <functional>
#include <memory>
#include <string>

// `row` stands on the station's row. Always 0: the pages ignore the result. A row that
// cannot be read starts no thread.
int StartDeviceStation(platform::data::Dataset& row, StationThreadList& stations,
                       const StationRuntime& runtime);
// A disc station: `serverType` ("CD" or "DVD") replaces the row's, which is not read, nor is
// its DeviceIndex; the station plays `startFile` first when it is given.
int StartDiscStation(platform::data::Dataset& row, const std::string& serverType,
                     const std::string& startFile, StationThreadList& stations,
                     const StationRuntime& runtime);

// Which station thread a page means, by the record the thread runs (read under its lock).
using StationMatch = std::function<bool(const TStationRecord& record)>;

// The first station thread of the list that `match` accepts, or null.
std::shared_ptr<TStationThread> FindStationThread(const StationThreadList& stations,
                                                  const StationMatch& match);

// The thread `match` accepts when the list has one (nothing is started); else the row's
// station is started as StartDeviceStation / StartDiscStation do and null is returned. The
// look and the start are one step, so two sessions starting one station make one thread.
std::shared_ptr<TStationThread> FindOrStartDeviceStation(platform::data::Dataset& row,
                                                         const StationMatch& match,
                                                         StationThreadList& stations,
                                                         const StationRuntime& runtime);
std::shared_ptr<TStationThread> FindOrStartDiscStation(platform::data::Dataset& row,
                                                       const std::string& serverType,
                                                       const std::string& startFile,
                                                       const StationMatch& match,
                                                       StationThreadList& stations,
                                                       const StationRuntime& runtime);
