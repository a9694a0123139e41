#include "FormCamera.h"

#include "MenuFrame.h"

#include "text/CaseFold.h"
#include "web/DBGrid.h"
#include "web/Region.h"

namespace web = platform::web;

namespace {

constexpr int kSpacerHeight = 9;

DeviceRowStyle CameraRowStyle() {
    return {"$CAM", "CamPower", "CamPlayer", "CamPopup", "CAM", false};
}

StationMatch CameraStation(std::int32_t stationId) {
    return [stationId](const TStationRecord& record) {
        return record.StationID == stationId && platform::text::UpperAscii(record.ServerType) == "CAMERA";
    };
}

} // namespace

TFormCamera::TFormCamera()
    : DevicePage("FormCamera", TPageKind::Camera, CameraRowStyle(), {}),
      RegionGrid(RegionMain.Add<web::Region>("RegionGrid")),
      RegionCam(RegionMain.Add<web::Region>("RegionCam")),
      dbgCamera(RegionCam.Add<web::DBGrid>("dbgCamera")),
      cdsCamera(FRows) {
    SetUpRowGrid(dbgCamera, "60px",
                 {{"Camera", "Name"}, {"Url", "Url"}, {"Popup", "Popup"}, {"Profile", "Profile"}}, nullptr);
    dbgCamera.SetRowLimit(30);
    dbgCamera.OnRenderCell = [this](web::DBGridCell& cell) { PlaceRowControls(cell, 0, 2, 3); };

    platform::data::Dataset& table = ReloadStationTable();
    if (table.Active()) {
        for (table.First(); !table.Eof(); table.Next()) {
            if (platform::text::UpperAscii(table.FieldByName("ServerType").AsString()) != "CAMERA" ||
                !table.FieldByName("Active").AsBoolean())
                continue;
            TTVGridControls& holder = AppendRow(table.FieldByName("ProfileID").AsString());
            cdsCamera.Post();
            CreateRowControls(holder, RegionCam, [this](web::Component& sender) { btnCameraClick(sender); });
            SetRowState(holder.DeviceID, StationUp(holder.DeviceID));
        }
    }
    cdsCamera.First();
    ArrangeRegions();
}

std::shared_ptr<TStationThread> TFormCamera::CameraThread(std::int32_t stationId) const {
    return FindStationThread(Stations(), CameraStation(stationId));
}

// Running is decided by station ID and a graph that is up, not by station name: two stations
// may share a name, and a halted graph must offer to run again rather than to halt.
bool TFormCamera::StationUp(std::int32_t stationId) {
    const auto thread = CameraThread(stationId);
    return thread && thread->StationIsUp();
}

void TFormCamera::btnCameraClick(web::Component& sender) {
    if (!Allowed())
        return;
    const std::int32_t id = sender.Tag();
    if (!cdsCamera.Locate("DeviceID", std::to_string(id)))
        return;
    auto thread = CameraThread(id);
    if (cdsCamera.FieldByName("Status").AsString() != "Activate") {
        SetRowState(id, false);
        // The graph halts; the station and its thread stay.
        if (thread)
            thread->FStopGraphRequest = true;
        return;
    }
    if (!thread) {
        if (!LocateStation(id))
            return;
        thread = FindOrStartDeviceStation(SessionData().cdsServerSetup, CameraStation(id), Stations(), Runtime());
    }
    if (thread && !thread->StationIsUp()) {
        thread->RequestPower(true);  // its last build failed: build it again
    } else if (thread) {
        thread->FStopGraphRequest = false;
        thread->FPlayRequest = true;
    }
    SetRowState(id, true);
}

void TFormCamera::ArrangeRegions() {
    HalvikPage::ArrangeRegions();
    const int width = ThemeWidth();
    const int menu = TframMenu::kHeight;
    RegionGrid.SetBounds(0, menu, width, kSpacerHeight);
    RegionCam.SetBounds(0, menu + kSpacerHeight, width, ThemeHeight() - menu - kSpacerHeight);
    dbgCamera.SetBounds(0, 0, RegionCam.Width(), 0);
}
