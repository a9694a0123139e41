#include "FormTV.h"

#include "MenuFrame.h"
#include "RemoteLayout.h"
#include "ServerController.h"

#include "files/PathNames.h"
#include "text/CaseFold.h"
#include "web/DBGrid.h"
#include "web/Image.h"
#include "web/Label.h"
#include "web/ListControls.h"
#include "web/Region.h"

#include <algorithm>
#include <filesystem>

namespace web = platform::web;
namespace data = platform::data;

namespace {

constexpr int kGridHeight = 27;
constexpr int kLeftWidthWithoutPicture = 130;

bool IsTVTuner(const std::string& serverType) {
    return platform::text::UpperAscii(serverType) == "TV TUNER";
}

// The station record of the TV tuner `stationId`.
StationMatch TVStation(std::int32_t stationId) {
    return [stationId](const TStationRecord& record) {
        return record.StationID == stationId && IsTVTuner(record.ServerType);
    };
}

DeviceRowStyle TVRowStyle() {
    return {"$TV", "TVPower", "TVPlayer", "TVPopup", "", false};
}

// The layout names: the ".rmc" files of Remotes/ without their extension, in name order.
std::vector<std::string> RemoteLayoutNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && platform::text::EqualsIgnoreCase(name.substr(name.size() - 4), ".rmc") &&
            entry.is_regular_file(error))
            names.push_back(name.substr(0, name.size() - 4));
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

int TVInputIndex(const std::string& input) {
    for (int i = 0; i < 3; ++i) {
        if (platform::text::EqualsIgnoreCase(input, TformTV::kInputs[i]))
            return i;
    }
    return -1;
}

std::string ResolveAppPath(const std::string& path) {
    return ResolveLayoutPath(AppPaths().AppPath, path);
}

TformTV::TformTV()
    : DevicePage("formTV", TPageKind::TV, TVRowStyle(), {data::FieldDef::String("Input", 20)}),
      RegionGrid(RegionMain.Add<web::Region>("RegionGrid")),
      IWLabel1(RegionGrid.Add<web::Label>("IWLabel1")),
      iwCBRemote(RegionGrid.Add<web::ComboBox>("iwCBRemote")),
      RegionLeft(RegionMain.Add<web::Region>("RegionLeft")),
      iwimgRemoteImage(RegionLeft.Add<web::Image>("iwimgRemoteImage")),
      RegionTV(RegionMain.Add<web::Region>("RegionTV")),
      dbgTVGrid(RegionTV.Add<web::DBGrid>("dbgTVGrid")),
      cdsTV(FRows) {
    IWLabel1.SetCaption("Remote Controls");
    IWLabel1.SetBounds(8, 5, 110, 18);
    iwCBRemote.SetBounds(120, 3, 200, 21);
    iwCBRemote.SetCssClass("ComboboxFont");
    iwCBRemote.SetItems(RemoteLayoutNames(AppPaths().RemotesPath));
    iwCBRemote.OnChange = [this](web::Component& sender) { iwCBRemoteChange(sender); };
    iwimgRemoteImage.SetVisible(false);

    SetUpRowGrid(dbgTVGrid, "30px",
                 {{"TV Tuner", "Name"}, {"Input", "Input"}, {"URL", "Url"}, {"Popup", "Popup"}, {"Profile", "Profile"}},
                 [this](const std::string& id) { dbgTVGridColumns1Click(id); });
    dbgTVGrid.SetShowIndicator(true);
    dbgTVGrid.SetTitleCssClass("DataGridTitleFont");
    dbgTVGrid.OnRenderCell = [this](web::DBGridCell& cell) {
        PlaceRowControls(cell, 0, 3, 4);
        if (cell.row > 0 && cell.column == 2) {
            const auto id = ParseStationId(cell.value("DeviceID"));
            if (TTVGridControls* holder = id ? FindGridControls(FStationControls, *id) : nullptr) {
                holder->InputCombo->SetCssClass("ComboboxFont");
                cell.text.clear();
                cell.control = holder->InputCombo;
            }
        }
    };

    data::Dataset& table = ReloadStationTable();
    if (table.Active()) {
        for (table.First(); !table.Eof(); table.Next()) {
            if (IsTVTuner(table.FieldByName("ServerType").AsString()) &&
                table.FieldByName("Active").AsBoolean())
                AddStationRow(table);
        }
    }
    cdsTV.First();
    if (!iwCBRemote.Items().empty()) {
        iwCBRemote.SetItemIndex(0);
        iwCBRemoteChange(iwCBRemote);
    }
    ArrangeRegions();
}

void TformTV::AddStationRow(data::Dataset& table) {
    const std::string custom = table.FieldByName("CustomProfile").AsString();
    const std::string profile = custom.empty()
                                    ? table.FieldByName("ProfileID").AsString()
                                    : std::filesystem::path(platform::files::ToSlashes(custom)).filename().string();
    TTVGridControls& holder = AppendRow(profile);
    cdsTV.Post();
    const std::string id = std::to_string(holder.DeviceID);
    if (FCurrentStation.empty())
        FCurrentStation = id;
    CreateRowControls(holder, RegionTV, [this](web::Component& sender) { btnTVClick(sender); });

    auto& input = RegionTV.Add<web::ComboBox>(UniqueName(RegionTV, "TVinputcombo", holder.DeviceID));
    input.SetItems({kInputs[0], kInputs[1], kInputs[2]});
    input.SetItemIndex(TVInputIndex(table.FieldByName("TVInput").AsString()));
    input.SetWidth(76);
    input.SetCssClass("ComboboxFont");
    input.SetTag(holder.DeviceID);
    input.SetHostedInCell(true);
    input.OnChange = [this](web::Component& sender) { IWcbTVSourceChange(sender); };
    holder.InputCombo = &input;
    SetRowState(holder.DeviceID, StationUp(holder.DeviceID));
}

std::shared_ptr<TStationThread> TformTV::TVThread(std::int32_t stationId) const {
    return FindStationThread(Stations(), TVStation(stationId));
}

bool TformTV::StationUp(std::int32_t stationId) {
    const auto thread = TVThread(stationId);
    return thread && thread->StationIsUp();
}

void TformTV::dbgTVGridColumns1Click(const std::string& deviceId) {
    if (!Allowed() || !ParseStationId(deviceId))
        return;
    FCurrentStation = deviceId;
    cdsTV.Locate("DeviceID", deviceId);
}

void TformTV::btnTVClick(web::Component& sender) {
    if (!Allowed())
        return;
    const std::int32_t id = sender.Tag();
    if (!cdsTV.Locate("DeviceID", std::to_string(id)))
        return;
    FCurrentStation = std::to_string(id);
    const bool running = cdsTV.FieldByName("Status").AsString() != "Activate";
    auto thread = TVThread(id);
    if (running) {
        SetRowState(id, false);
        if (thread)
            thread->RequestPower(false);
        return;
    }
    if (!thread) {
        if (!LocateStation(id))
            return;
        thread = FindOrStartDeviceStation(SessionData().cdsServerSetup, TVStation(id), Stations(), Runtime());
    }
    // A thread another session started at the same moment is asked to run as well.
    if (thread)
        thread->RequestPower(true);
    SetRowState(id, true);
}

void TformTV::IWcbTVSourceChange(web::Component& sender) {
    auto* list = dynamic_cast<web::ComboBox*>(&sender);
    if (!Allowed() || list == nullptr || list->ItemIndex() < 0)
        return;
    const std::int32_t id = sender.Tag();
    const std::string input = list->SelectedText();
    const auto file = platform::files::ResolveNoCase(std::filesystem::path(AppPaths().AppPath) / "Device.xml");
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) {
        try {
            // Under the file's update lock: two sessions changing inputs keep both changes.
            data::UpdateFile(file, [&](data::Dataset& table) {
                if (!table.Locate("StationID", std::to_string(id)))
                    return;
                table.Edit();
                table.FieldByName("TVInput").SetString(input);
                table.Post();
            });
        } catch (const std::exception&) {
            // The station is still routed; the file keeps its old value.
        }
    }
    const auto thread = FindStationThread(Stations(), [id](const TStationRecord& record) {
        return record.StationID == id;
    });
    if (thread && thread->FHasTuner)
        thread->RouteTVInput(input);
}

void TformTV::bbChangeChannelClick() {
    if (!Allowed() || FChannel <= 0 || FCurrentStation.empty())
        return;
    const auto id = ParseStationId(FCurrentStation);
    if (!id)
        return;
    const auto thread = FindStationThread(Stations(), [&](const TStationRecord& record) {
        return record.StationID == *id;
    });
    if (thread && thread->FHasTuner)
        thread->TuneChannel(FChannel);
}

void TformTV::ArrangeRegions() {
    HalvikPage::ArrangeRegions();
    const int width = ThemeWidth();
    const int height = ThemeHeight();
    const int menu = TframMenu::kHeight;
    RegionGrid.SetBounds(0, menu, width - 1, kGridHeight);
    const int left = FRemoteImageWidth <= 0 ? kLeftWidthWithoutPicture : FRemoteImageWidth + 30;
    const int lower = height - menu - kGridHeight;
    RegionLeft.SetBounds(0, menu + kGridHeight, left, lower);
    RegionTV.SetBounds(left, menu + kGridHeight, width - left - 1, lower);
    dbgTVGrid.SetBounds(0, 0, RegionTV.Width(), 0);
}
