#pragma once
// What the TV, camera and DVD/CD pages share: a grid of Device.xml rows, one holder of
// run-time controls per row (the power or play picture, the stream link and the pop-up link),
// the pop-up player pages, and the station list the rows drive. Each page states where it
// differs in a DeviceRowStyle and in its own handlers.

#include "DataModule.h"
#include "PageBase.h"

#include "StationStart.h"
#include "data/Dataset.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace platform::web {
class Container;
class DBGrid;
struct DBGridCell;
}

// How a page names and shows its rows' controls.
struct DeviceRowStyle {
    std::string popupFilePrefix;    // "$TV": "$TV" + user id + station id + ".htm"
    std::string pictureNamePrefix;  // the power or play picture's name, before the station id
    std::string playerLinkPrefix;   // "TVPlayer" + station id + a random number below 100
    std::string popupLinkPrefix;
    std::string popupWindowPrefix;  // the pop-up window's name, before the station id
    bool playPictures = false;      // play and stop pictures instead of activate and deactivate
};

class DevicePage : public HalvikPage {
public:
    DevicePage(std::string name, TPageKind kind, DeviceRowStyle style,
               std::vector<platform::data::FieldDef> extraFields);

    // The grid's rows: DeviceID, Name, Status, Url, Popup, Profile and the page's own fields.
    platform::data::Dataset FRows;
    // Station id text -> the row's controls.
    TGridControlsList FStationControls;

    // "$TV100150002.htm" for user 1001 and station 50002 on the TV page.
    std::string PopupFileName(std::int32_t stationId) const;

    void OnRender() override;

protected:
    // The user may use this page (checked again on every event: a post is no proof).
    bool Allowed() const;
    StationThreadList& Stations() const;
    StationRuntime Runtime() const;
    // The session's station table, fresh from Device.xml when the file is there.
    platform::data::Dataset& ReloadStationTable();
    // Moves the session's station table, reloaded, to the row of `stationId`.
    bool LocateStation(std::int32_t stationId);
    // The stream address of a row's Port text ("" when empty), the files base of pop-ups.
    std::string StreamUrl(const std::string& portText) const;
    const std::string& FilesBase() const noexcept { return FFilesBase; }

    // `grid` shows the rows: a picture column `pictureWidth` wide, then the given (title,
    // field) columns; a Name column posts the row's DeviceID to `onName` when that is set.
    void SetUpRowGrid(platform::web::DBGrid& grid, const std::string& pictureWidth,
                      const std::vector<std::pair<std::string, std::string>>& columns,
                      std::function<void(const std::string&)> onName);
    // Appends a grid row for the station table's current row (DeviceID, Name, Url, Popup and
    // Profile from `profile`) and makes its holder; the caller posts after its own fields.
    TTVGridControls& AppendRow(const std::string& profile);
    // The row's picture, stream link and pop-up link, created inside `parent`.
    void CreateRowControls(TTVGridControls& holder, platform::web::Container& parent,
                           platform::web::ClickHandler onPicture);
    // The data cells of the picture, stream and pop-up columns show the row's controls.
    void PlaceRowControls(platform::web::DBGridCell& cell, int pictureColumn, int playerColumn,
                          int popupColumn);
    // The holder of a row's station, by the picture that was clicked.
    TTVGridControls* HolderOf(const platform::web::Component& picture) const;
    // Sets the row's Status ("Deactivate" while up, else "Activate") and the holder's Active.
    void SetRowState(std::int32_t stationId, bool up);
    // Whether the row's station is up now. A row shown running whose station is not up (it
    // failed to start, or another session stopped it) shows as stopped at the next render.
    virtual bool StationUp(std::int32_t stationId) = 0;
    // Page-specific steps of a pending render, after the shared ones.
    virtual void RenderPending() {}

    const DeviceRowStyle& Style() const noexcept { return FStyle; }
    // prefix + station id + a number below 100, not yet used in `parent`.
    std::string UniqueName(const platform::web::Container& parent, const std::string& prefix,
                           std::int32_t stationId);

private:
    void RefreshRowStates();
    void WritePopupPages();

    DeviceRowStyle FStyle;
    std::string FFilesBase;
    std::string FClientIP;
};

// The first number of a text of digits, or nothing.
std::optional<std::int32_t> ParseStationId(const std::string& text);
