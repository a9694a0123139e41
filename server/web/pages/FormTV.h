#pragma once
// The TV page: one row per active "TV Tuner" station of Device.xml with its power picture,
// its name (which makes it the station that channel commands act on), its input list, its
// stream address, its pop-up player and its profile. The left region holds the remote
// control; channel commands tune the current station.

#include "DevicePage.h"
#include "PictureSize.h"

#include "AppPaths.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::web {
class ComboBox;
class Container;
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

    // The remote control of the left region: the loaded layout's [MAIN] values and item
    // table, and one control per item by the item's ID text, in table order.
    RemoteRecord FRemote;
    platform::data::Dataset cdsRemote;
    std::vector<std::pair<std::string, platform::web::Component*>> FRemoteControls;

    // Loads the layout chosen in iwCBRemote (its index names a file found under Remotes/).
    void iwCBRemoteChange(platform::web::Component& sender);
    // The control of the item `item` stands on, inside `parent`; pictures are copied under
    // Files/RemTemp/ with `prefix` before their names.
    void CreateRemoteControl(platform::data::Dataset& item, platform::web::Container& parent,
                             const std::string& prefix);
    void ClearRemoteControls();
    // Shows the copy of an item's picture in `picture`, whose bounds are the item's box.
    void ShowItemPicture(platform::web::Image& picture, const std::string& stored, const std::string& prefix);
    void RemoteButtonClick(platform::web::Component& sender);
    void ChanEditButtonClick(platform::web::Component& sender);
    // The ID of the first channel box whose text is `editor` (ignoring case), or "".
    std::string ChannelEntryId(const std::string& editor);
    // Enter in a channel box fires the button that enters it, not the page's first key.
    void LinkChannelEntries();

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
    // Sends, through the layout's plug-in, the code of the first item whose Channel is each
    // character of `channels`, or the item's own `code` when `channels` is shorter than two
    // characters and `ownCode` is set.
    void SendThroughPlugin(const std::string& channels, const std::string* ownCode);
    // The copy under Files/RemTemp/ of the picture a layout names, as a name under Files/,
    // with its size; nothing when the file is missing or no picture.
    std::optional<std::pair<std::string, PictureSize>> CopyRemotePicture(const std::string& stored,
                                                                         const std::string& prefix);
    platform::web::Component* RemoteControlOf(const std::string& id) const;
    std::shared_ptr<TStationThread> TVThread(std::int32_t stationId) const;
};

// A path below the program folder written as "..\x" becomes the program folder + "x"; any
// other path is returned as it is.
std::string ResolveAppPath(const std::string& path);

// A layout's Plugin value as a path under `pluginsFolder`; nothing when it is empty, absolute
// or leads out of the folder (the server loads code from it).
std::optional<std::filesystem::path> PluginPathFor(const std::string& pluginsFolder, const std::string& plugin);

// The index of `input` among the TV page's inputs, ignoring case; -1 when it is none of them.
int TVInputIndex(const std::string& input);
