#pragma once
// Starting the stations of Device.xml rows from the device pages: the row becomes the record
// of a new station thread, which joins the server's station list and builds the station on
// its first pass.

#include "StationThread.h"
#include "StationThreadList.h"

#include "data/Dataset.h"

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
