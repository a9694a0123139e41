#pragma once
// The TV page: one row per active "TV Tuner" station of Device.xml with its power picture,
// its name (which makes it the station that channel commands act on), its input list, its
// stream address, its pop-up player and its profile. The left region holds the remote
// control; channel commands tune the current station.

#include "DevicePage.h"

#include <cstdint>
#include <string>

namespace platform::web {
class ComboBox;
class DBGrid;
class Image;
class Label;
class Region;
}

class TformTV : public DevicePage {
public:
    TformTV();

    platform::web::Region& RegionGrid;
    platform::web::Label& IWLabel1;
    platform::web::ComboBox& iwCBRemote;
    platform::web::Region& RegionLeft;
    platform::web::Image& iwimgRemoteImage;
    platform::web::Region& RegionTV;
    platform::web::DBGrid& dbgTVGrid;
    platform::data::Dataset& cdsTV;

    std::int32_t FChannel = 3;
    std::string FCurrentStation;  // station id text; empty: none
    int FRemoteImageWidth = 0;

    void dbgTVGridColumns1Click(const std::string& deviceId);
    void btnTVClick(platform::web::Component& sender);
    void IWcbTVSourceChange(platform::web::Component& sender);
    // Tunes the current station to FChannel (a station whose card has a tuner).
    void bbChangeChannelClick();

    static constexpr const char* kInputs[] = {"TV Tuner", "S Video", "Composit"};

protected:
    void ArrangeRegions() override;
    bool StationUp(std::int32_t stationId) override;

private:
    void AddStationRow(platform::data::Dataset& table);
    std::shared_ptr<TStationThread> TVThread(std::int32_t stationId) const;
};

// A path below the program folder written as "..\x" becomes the program folder + "x"; any
// other path is returned as it is.
std::string ResolveAppPath(const std::string& path);

// The index of `input` among the TV page's inputs, ignoring case; -1 when it is none of them.
int TVInputIndex(const std::string& input);
