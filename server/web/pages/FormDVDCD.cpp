#include "FormDVDCD.h"

#include "AppPaths.h"
#include "DiscHelpers.h"
#include "MenuFrame.h"
#include "PictureSize.h"

#include "capture/OpticalDrives.h"
#include "files/PathNames.h"
#include "text/CaseFold.h"
#include "web/DBGrid.h"
#include "web/Image.h"
#include "web/Label.h"
#include "web/Region.h"

#include <filesystem>

namespace web = platform::web;
namespace data = platform::data;

namespace {

constexpr int kSpacerHeight = 9;
constexpr int kGridLeft = 8;
constexpr int kTransportHeight = 28;
constexpr std::size_t kLabelWidth = 80;

DeviceRowStyle DVDRowStyle() {
    return {"$DVDCD", "DVDCDStatus", "DVDCDPlayer", "DVDPopup", "DVDCD", true};
}

StationMatch StationOf(std::int32_t stationId) {
    return [stationId](const TStationRecord& record) { return record.StationID == stationId; };
}

bool IsSC(const std::string& drive) {
    return platform::text::UpperAscii(drive) == "SC";
}

// "D:\Track01.cda" -> "Track01".
std::string TrackNameOf(const std::string& file) {
    std::string name = file.substr(file.find_last_of("\\/") + 1);
    return name.substr(0, name.find('.'));
}

// A picture file's width, or the transport pictures' height when it cannot be measured.
int PictureWidth(const std::string& file) {
    try {
        return ReadPictureSize(platform::files::ResolveNoCase(AppPaths().FilesPath + file)).width;
    } catch (const std::exception&) {
        return kTransportHeight;
    }
}

} // namespace

std::optional<std::string> DriveVolumeLabel(const std::string& drive) {
    if (drive.empty())
        return std::nullopt;
    const auto found = platform::capture::FindDrive(drive.front());
    if (!found)
        return std::nullopt;
    if (DriveHasAudioCD(drive))
        return std::string("Audio CD");
    std::error_code error;
    if (found->folder.empty() || std::filesystem::is_empty(found->folder, error) || error)
        return std::nullopt;
    if (found->testFolder)
        return std::string(DriveHasDVD(drive) ? "DVD" : "Disc");
    return found->folder.filename().string();
}

TFormDVDCD::TFormDVDCD()
    : DevicePage("FormDVDCD", TPageKind::DVDCD, DVDRowStyle(),
                 {data::FieldDef::String("DriveType", 20), data::FieldDef::String("Drive", 2)}),
      RegionGrid(RegionMain.Add<web::Region>("RegionGrid")),
      iwRegionCam(RegionMain.Add<web::Region>("iwRegionCam")),
      RegionDVDGrid(iwRegionCam.Add<web::Region>("RegionDVDGrid")),
      dbgDVDCD(RegionDVDGrid.Add<web::DBGrid>("dbgDVDCD")),
      lblDrive(iwRegionCam.Add<web::Label>("lblDrive")),
      dbgTracks(iwRegionCam.Add<web::DBGrid>("dbgTracks")),
      imgfPlay(iwRegionCam.Add<web::Image>("imgfPlay")),
      imgfStop(iwRegionCam.Add<web::Image>("imgfStop")),
      imgfPrior(iwRegionCam.Add<web::Image>("imgfPrior")),
      imgfNext(iwRegionCam.Add<web::Image>("imgfNext")),
      cdsDVDCD(FRows) {
    cdsTracks.CreateDataSet({data::FieldDef::String("Track", 300)});
    SetUpRowGrid(dbgDVDCD, "60px",
                 {{"Device", "Name"}, {"Type", "DriveType"}, {"Url", "Url"}, {"Popup", "Popup"}, {"Profile", "Profile"}},
                 [this](const std::string& id) { dbgDVDCDColumns1Click(id); });
    dbgDVDCD.SetRowLimit(30);
    dbgDVDCD.SetShowIndicator(true);
    dbgDVDCD.OnRenderCell = [this](web::DBGridCell& cell) { PlaceRowControls(cell, 0, 3, 4); };

    dbgTracks.SetDataset(&cdsTracks);
    dbgTracks.SetFromStart(true);
    dbgTracks.SetCssClass("DataGridFont");
    auto& track = dbgTracks.AddColumn("  Track            ", "Track");
    track.linkField = "Track";
    track.OnClick = [this](const std::string& value) { dbgTracksColumns0Click(value); };
    dbgTracks.OnRenderCell = [](web::DBGridCell& cell) {
        if (cell.column == 0)
            cell.width = "99%";
    };
    const std::pair<web::Image*, const char*> transport[] = {
        {&imgfPlay, "Play"}, {&imgfStop, "Stop"}, {&imgfPrior, "Play"}, {&imgfNext, "Stop"}};
    for (const auto& [picture, hint] : transport)
        picture->SetHint(hint);
    imgfPlay.OnClick = [this](web::Component& sender) { imgfPlayClick(sender); };
    imgfStop.OnClick = [this](web::Component& sender) { iwBTNStopClick(sender); };
    imgfPrior.OnClick = [this](web::Component& sender) { imgfPriorClick(sender); };
    imgfNext.OnClick = [this](web::Component& sender) { imgfNextClick(sender); };
    ShowTrackControls(false);

    data::Dataset& table = ReloadStationTable();
    if (table.Active()) {
        for (table.First(); !table.Eof(); table.Next()) {
            if (!table.FieldByName("Drive").AsString().empty() && table.FieldByName("Active").AsBoolean())
                AddDriveRow(table);
        }
    }
    cdsDVDCD.First();
    ArrangeRegions();
}

void TFormDVDCD::AddDriveRow(data::Dataset& table) {
    const std::string drive = table.FieldByName("Drive").AsString();
    TTVGridControls& holder = AppendRow(table.FieldByName("ProfileID").AsString());
    cdsDVDCD.FieldByName("Drive").SetString(drive);
    const bool sc = IsSC(drive);
    const bool discDrive = !sc && platform::capture::FindDrive(drive.front()).has_value();
    if (sc) {
        cdsDVDCD.FieldByName("DriveType").SetString("SC");
    } else if (discDrive) {
        std::string label;
        if (const auto volume = DriveVolumeLabel(drive)) {
            label = *volume;
            cdsDVDCD.FieldByName("DriveType")
                .SetString(DriveHasAudioCD(drive) ? "CD" : DriveHasDVD(drive) ? "DVD" : "");
        } else {
            label = CutToWidth(table.FieldByName("StationName").AsString(), kLabelWidth);
        }
        cdsDVDCD.FieldByName("Name").SetString(label + " (" + drive.substr(0, 1) + ")");
    }
    cdsDVDCD.Post();
    if (sc || discDrive) {
        CreateRowControls(holder, iwRegionCam, [this](web::Component& sender) { iwBtnPlayClick(sender); });
        SetRowState(holder.DeviceID, StationUp(holder.DeviceID));
    }
}

std::shared_ptr<TStationThread> TFormDVDCD::DriveThread(std::int32_t stationId) const {
    return FindStationThread(Stations(), StationOf(stationId));
}

bool TFormDVDCD::StationUp(std::int32_t stationId) {
    const auto thread = DriveThread(stationId);
    return thread && thread->StationIsUp();
}

bool TFormDVDCD::TakeDrive(std::int32_t stationId) {
    if (!LocateStation(stationId))
        return false;
    FDrive = SessionData().cdsServerSetup.FieldByName("Drive").AsString();
    return true;
}

void TFormDVDCD::ShowTrackControls(bool show) {
    for (web::Component* control : {static_cast<web::Component*>(&dbgTracks), static_cast<web::Component*>(&lblDrive),
                                    static_cast<web::Component*>(&imgfPlay), static_cast<web::Component*>(&imgfStop),
                                    static_cast<web::Component*>(&imgfPrior), static_cast<web::Component*>(&imgfNext)})
        control->SetVisible(show);
}

void TFormDVDCD::DriveClicked(const std::string& letter, const std::string& name) {
    FCurrentDevice = cdsDVDCD.FieldByName("DeviceID").AsInteger();
    FDrive = letter;
    if (letter.empty())
        return;
    for (web::Image* picture : {&imgfPlay, &imgfStop, &imgfPrior, &imgfNext})
        picture->SetTag(FCurrentDevice);
    std::string playing;
    if (const auto thread = DriveThread(FCurrentDevice)) {
        std::lock_guard lock(thread->Mutex());
        if (thread->FStation)
            playing = thread->FStation->FCurrentFile;
    }
    cdsTracks.EmptyDataSet();
    if (cdsDVDCD.FieldByName("DriveType").AsString() == "SC")
        return;
    std::vector<std::string> tracks;
    if (!ListCDTrackNames(letter, tracks)) {
        ShowTrackControls(false);
        return;
    }
    ShowTrackControls(true);
    lblDrive.SetCaption(name);
    for (const auto& track : tracks) {
        cdsTracks.Append();
        cdsTracks.FieldByName("Track").SetString(track);
        cdsTracks.Post();
    }
    cdsTracks.First();
    if (!playing.empty())
        cdsTracks.Locate("Track", TrackNameOf(playing));
}

void TFormDVDCD::ShowDriveOf(std::int32_t stationId) {
    if (cdsDVDCD.Locate("DeviceID", std::to_string(stationId)))
        DriveClicked(cdsDVDCD.FieldByName("Drive").AsString().substr(0, 1), cdsDVDCD.FieldByName("Name").AsString());
}

void TFormDVDCD::dbgDVDCDColumns1Click(const std::string& deviceId) {
    const auto id = ParseStationId(deviceId);
    if (Allowed() && id)
        ShowDriveOf(*id);
}

void TFormDVDCD::iwBtnPlayClick(web::Component& sender) {
    const std::int32_t id = sender.Tag();
    TTVGridControls* holder = HolderOf(sender);
    if (!Allowed() || id <= 0 || holder == nullptr)
        return;
    auto thread = DriveThread(id);
    if (holder->Active) {
        SetRowState(id, false);
        if (thread)
            thread->FStopGraphRequest = true;
        return;
    }
    SetRowState(id, true);
    if (thread && !thread->StationIsUp()) {
        thread->RequestPower(true);
    } else if (thread) {
        thread->FPlayRequest = true;
    } else if (TakeDrive(id)) {
        data::Dataset& table = SessionData().cdsServerSetup;
        if (IsSC(FDrive))
            thread = FindOrStartDeviceStation(table, StationOf(id), Stations(), Runtime());
        else if (DriveHasAudioCD(FDrive))
            thread = FindOrStartDiscStation(table, "CD", "", StationOf(id), Stations(), Runtime());
        else if (DriveHasDVD(FDrive))
            thread = FindOrStartDiscStation(table, "DVD", "", StationOf(id), Stations(), Runtime());
        if (thread)
            thread->FPlayRequest = true;
    }
    ShowDriveOf(id);
}

void TFormDVDCD::imgfPlayClick(web::Component& sender) {
    const std::int32_t id = sender.Tag();
    if (!Allowed() || !FindGridControls(FStationControls, id))
        return;
    SetRowState(id, true);
    if (auto thread = DriveThread(id)) {
        thread->FPlayRequest = true;
        return;
    }
    if (!TakeDrive(id))
        return;
    data::Dataset& table = SessionData().cdsServerSetup;
    std::shared_ptr<TStationThread> thread;
    if (DriveHasAudioCD(FDrive)) {
        const std::string track = cdsTracks.IsEmpty() ? std::string() : cdsTracks.FieldByName("Track").AsString();
        thread = FindOrStartDiscStation(table, "CD", track.empty() ? "" : FDrive.substr(0, 1) + ":\\" + track + ".CDA",
                                        StationOf(id), Stations(), Runtime());
    } else if (DriveHasDVD(FDrive)) {
        thread = FindOrStartDiscStation(table, "DVD", "", StationOf(id), Stations(), Runtime());
    }
    if (thread)
        thread->FPlayRequest = true;
}

void TFormDVDCD::Transport(web::Component& sender, bool playing, std::atomic<bool> TStationThread::*request,
                           int step) {
    const std::int32_t id = sender.Tag();
    if (!Allowed() || !FindGridControls(FStationControls, id))
        return;
    if (step != 0)
        cdsTracks.MoveBy(step);
    SetRowState(id, playing);
    if (auto thread = DriveThread(id))
        ((*thread).*request) = true;
}

void TFormDVDCD::iwBTNStopClick(web::Component& sender) {
    Transport(sender, false, &TStationThread::FStopGraphRequest, 0);
}

void TFormDVDCD::imgfPriorClick(web::Component& sender) {
    Transport(sender, true, &TStationThread::FPriorRequest, -1);
}

void TFormDVDCD::imgfNextClick(web::Component& sender) {
    Transport(sender, true, &TStationThread::FNextRequest, 1);
}

void TFormDVDCD::dbgTracksColumns0Click(const std::string& track) {
    const std::int32_t id = imgfPlay.Tag();
    // Only a track of the list shown for this drive: the name becomes part of a path.
    if (!Allowed() || !FindGridControls(FStationControls, id) || !cdsTracks.Locate("Track", track))
        return;
    SetRowState(id, true);
    if (!TakeDrive(id) || FDrive.empty())
        return;
    const std::string file = FDrive.substr(0, 1) + ":\\" + track + ".CDA";
    auto thread = FindOrStartDiscStation(SessionData().cdsServerSetup, "CD", file, StationOf(id), Stations(), Runtime());
    if (thread) {
        {
            std::lock_guard lock(thread->Mutex());
            thread->FRequestedFile = file;
        }
        thread->FPlayFileRequest = true;
    }
}

void TFormDVDCD::RenderPending() {
    const auto& settings = SessionData().Settings;
    if (!settings)
        return;
    const auto& theme = settings->FColorTheme;
    const std::pair<web::Image*, const std::string*> pictures[] = {
        {&imgfPlay, &theme.PlayImage}, {&imgfStop, &theme.StopImage},
        {&imgfPrior, &theme.PriorImage}, {&imgfNext, &theme.NextImage}};
    int left = kGridLeft;
    for (const auto& [picture, file] : pictures) {
        picture->SetPictureFile(*file);
        const int width = PictureWidth(*file);
        picture->SetBounds(left, picture->Top(), width, kTransportHeight);
        left += width + 3;
    }
}

void TFormDVDCD::ArrangeRegions() {
    HalvikPage::ArrangeRegions();
    const int width = ThemeWidth();
    const int menu = TframMenu::kHeight;
    RegionGrid.SetBounds(0, menu, width - 1, kSpacerHeight);
    iwRegionCam.SetBounds(0, menu + kSpacerHeight, width - 1, ThemeHeight() - menu - kSpacerHeight - 1);
    const int gridHeight = 24 * (cdsDVDCD.RecordCount() + 1) + 4;
    RegionDVDGrid.SetBounds(kGridLeft, kGridLeft, iwRegionCam.Width() - 2 * kGridLeft, gridHeight);
    dbgDVDCD.SetBounds(0, 0, RegionDVDGrid.Width() - 4, 0);
    const int below = kGridLeft + gridHeight + 8;
    lblDrive.SetBounds(kGridLeft, below, iwRegionCam.Width() - 2 * kGridLeft, 20);
    for (web::Image* picture : {&imgfPlay, &imgfStop, &imgfPrior, &imgfNext})
        picture->SetTop(below + 24);
    dbgTracks.SetBounds(kGridLeft, below + 24 + kTransportHeight + 6, iwRegionCam.Width() - 2 * kGridLeft, 0);
}
