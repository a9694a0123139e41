#pragma once
// The DVD and CD page: one row per active Device.xml row that names a drive. A disc drive's
// row shows the disc's label and kind and plays or halts the drive's station; an audio CD's
// tracks can be shown, chosen and stepped through. A row whose drive is "SC" is started as a
// device station of its own type. Other drives are listed without controls.

#include "DevicePage.h"

#include <optional>
#include <string>

namespace platform::web {
class DBGrid;
class Image;
class Label;
class Region;
}

class TFormDVDCD : public DevicePage {
public:
    TFormDVDCD();

    platform::web::Region& RegionGrid;
    platform::web::Region& iwRegionCam;
    platform::web::Region& RegionDVDGrid;
    platform::web::DBGrid& dbgDVDCD;
    platform::web::Label& lblDrive;
    platform::web::DBGrid& dbgTracks;
    platform::web::Image& imgfPlay;
    platform::web::Image& imgfStop;
    platform::web::Image& imgfPrior;
    platform::web::Image& imgfNext;
    platform::data::Dataset& cdsDVDCD;
    platform::data::Dataset cdsTracks;

    std::int32_t FCurrentDevice = -1;
    std::string FDrive;

    // Shows the tracks of the row's drive (the row the grid's cursor stands on).
    void DriveClicked(const std::string& letter, const std::string& name);
    void dbgDVDCDColumns1Click(const std::string& deviceId);
    void dbgTracksColumns0Click(const std::string& track);
    void iwBtnPlayClick(platform::web::Component& sender);
    void imgfPlayClick(platform::web::Component& sender);
    void iwBTNStopClick(platform::web::Component& sender);
    void imgfPriorClick(platform::web::Component& sender);
    void imgfNextClick(platform::web::Component& sender);

protected:
    void ArrangeRegions() override;
    bool StationUp(std::int32_t stationId) override;
    void RenderPending() override;

private:
    void AddDriveRow(platform::data::Dataset& table);
    std::shared_ptr<TStationThread> DriveThread(std::int32_t stationId) const;
    // Positions the station table on `stationId` and takes its drive into FDrive.
    bool TakeDrive(std::int32_t stationId);
    // DriveClicked for the grid row of `stationId`, when there is one.
    void ShowDriveOf(std::int32_t stationId);
    // A transport picture of the shown drive: the tracks move by `step`, the row shows
    // `playing`, and the drive's station gets `request`.
    void Transport(platform::web::Component& sender, bool playing,
                   std::atomic<bool> TStationThread::*request, int step);
    void ShowTrackControls(bool show);
};

// The label the DVD/CD page shows for a drive's disc, or nothing when the drive holds none:
// "Audio CD" for an audio CD, the name a mounted disc is mounted under, else the drive's kind
// of disc.
std::optional<std::string> DriveVolumeLabel(const std::string& drive);
