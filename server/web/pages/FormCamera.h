#pragma once
// The camera page: one row per active "Camera" station of Device.xml with its power picture,
// name, stream address, pop-up player and profile. Unlike the TV page the picture halts and
// runs the station's graph; a camera station once started keeps running until the server ends.

#include "DevicePage.h"

namespace platform::web {
class DBGrid;
class Region;
}

class TFormCamera : public DevicePage {
public:
    TFormCamera();

    platform::web::Region& RegionGrid;
    platform::web::Region& RegionCam;
    platform::web::DBGrid& dbgCamera;
    platform::data::Dataset& cdsCamera;

    void btnCameraClick(platform::web::Component& sender);

protected:
    void ArrangeRegions() override;
    bool StationUp(std::int32_t stationId) override;

private:
    std::shared_ptr<TStationThread> CameraThread(std::int32_t stationId) const;
};
