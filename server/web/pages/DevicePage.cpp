/*
 * Builds the grid that the device pages share. Each row copies a station from the session's
 * station table, and each row gets a holder of run-time controls, kept in FStationControls under
 * the station id's text. A page reloads the table and appends rows with AppendRow.
 * CreateRowControls then makes each holder's picture and links, and the grid's cell rendering
 * calls PlaceRowControls to put them into cells. SetRowState keeps a row's Status and its holder's
 * Active flag in step. Every render first marks rows shown running whose station is no longer up
 * as stopped; only a render with the layout pending writes the pop-up files and runs the page's
 * own RenderPending.
 */
#include "DevicePage.h"

#include "MenuFrame.h"
#include "ServerController.h"

#include "web/DBGrid.h"
#include "web/Image.h"
#include "web/Region.h"
#include "web/UrlLink.h"

#include <charconv>
#include <random>

namespace web = platform::web;
namespace data = platform::data;

namespace {

// Names of run-time controls end in a number below 100, as the pages have always named them.
int RandomBelow100() {
    // One engine per thread, seeded once from random_device, so sessions on different threads
    // never share generator state and need no lock.
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 99)(engine);
}

} // namespace

// Accepts only a text that is wholly one decimal int32, and from_chars also takes a leading minus.
// "50002" gives 50002, while "", "50002x", " 7" or "99999999999" (out of range) give nullopt.
std::optional<std::int32_t> ParseStationId(const std::string& text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

DevicePage::DevicePage(std::string name, TPageKind kind, DeviceRowStyle style,
                       std::vector<data::FieldDef> extraFields)
    : HalvikPage(std::move(name), kind), FStyle(std::move(style)) {
    // The six shared columns come first, in this order, and the page's extra fields follow them.
    std::vector<data::FieldDef> fields{data::FieldDef::Integer("DeviceID"), data::FieldDef::String("Name", 500),
                                       data::FieldDef::String("Status", 30), data::FieldDef::String("Url", 1000),
                                       data::FieldDef::String("Popup", 1000), data::FieldDef::String("Profile", 500)};
    for (auto& field : extraFields)
        fields.push_back(std::move(field));
    FRows.CreateDataSet(std::move(fields));
    // The client's address is read once here and used by StreamUrl for every row this page builds.
    FClientIP = ClientAddress();
    FFilesBase = TDataModule1::FilesBase();
}

bool DevicePage::Allowed() const {
    return MayOpenPage(Kind());
}

StationThreadList& DevicePage::Stations() const {
    return SessionData().Controller().Shared().StationThreads;
}

StationRuntime DevicePage::Runtime() const {
    return SessionData().Controller().Shared().Runtime();
}

data::Dataset& DevicePage::ReloadStationTable() {
    TDataModule1& module = SessionData();
    // A clone of the server's copy, which follows the file; a missing file keeps the table.
    data::Dataset fresh = module.Controller().Catalogues().Clone(SessionCatalogues::Table::Stations);
    // Clone gives an inactive dataset when the server has no table, and the session then keeps the
    // table it had. First leaves the cursor on the first station for callers that walk the table.
    if (fresh.Active())
        module.cdsServerSetup = std::move(fresh);
    if (module.cdsServerSetup.Active())
        module.cdsServerSetup.First();
    return module.cdsServerSetup;
}

bool DevicePage::LocateStation(std::int32_t stationId) {
    // Fresh rows: a station starts with the input another session saved meanwhile.
    data::Dataset& table = ReloadStationTable();
    // Locate matches on the id's decimal text. An inactive table gives false without searching.
    return table.Active() && table.Locate("StationID", std::to_string(stationId));
}

std::string DevicePage::StreamUrl(const std::string& portText) const {
    const auto port = ParseStationId(portText);
    // A Port that is empty or not a whole number yields "", so the row shows no stream address.
    if (!port)
        return {};
    return SessionData().GetStreamBase(*port, FClientIP);
}

std::string DevicePage::PopupFileName(std::int32_t stationId) const {
    return FStyle.popupFilePrefix + std::to_string(SessionData().UserID) + std::to_string(stationId) + ".htm";
}

void DevicePage::SetUpRowGrid(web::DBGrid& grid, const std::string& pictureWidth,
                              const std::vector<std::pair<std::string, std::string>>& columns,
                              std::function<void(const std::string&)> onName) {
    grid.SetDataset(&FRows);
    grid.SetFromStart(true);
    grid.SetCssClass("DataGridFont");
    // The untitled, unbound first column holds the row's picture, which PlaceRowControls puts into
    // its cells.
    grid.AddColumn("", "").width = pictureWidth;
    for (const auto& [title, field] : columns) {
        auto& column = grid.AddColumn(title, field);
        // Only a column bound to Name becomes a link, and only when a handler is given. Its link
        // field is DeviceID.
        if (field == "Name" && onName) {
            column.linkField = "DeviceID";
            column.OnClick = onName;
        }
    }
}

TTVGridControls& DevicePage::AppendRow(const std::string& profile) {
    data::Dataset& table = SessionData().cdsServerSetup;
    // Reads the station table's current row, so the caller must have moved it there first, for
    // instance with LocateStation or while walking the table.
    const std::int32_t id = table.FieldByName("StationID").AsInteger();
    FRows.Append();
    FRows.FieldByName("DeviceID").SetInteger(id);
    FRows.FieldByName("Name").SetString(table.FieldByName("StationName").AsString());
    FRows.FieldByName("Profile").SetString(profile);
    FRows.FieldByName("Popup").SetString(FFilesBase + PopupFileName(id));
    FRows.FieldByName("Url").SetString(StreamUrl(table.FieldByName("Port").AsString()));
    // Every row starts as not running, so its status offers to activate it.
    FRows.FieldByName("Status").SetString("Activate");
    auto holder = std::make_unique<TTVGridControls>();
    holder->DeviceID = id;
    auto& result = *holder;
    // Keyed by the id's text, so appending the same station again replaces and frees the earlier
    // holder. The returned reference points at the map's owned object and holds while that entry
    // remains.
    FStationControls[std::to_string(id)] = std::move(holder);
    return result;
}

std::string DevicePage::UniqueName(const web::Container& parent, const std::string& prefix,
                                   std::int32_t stationId) {
    // The number alone does not keep two names apart; a clash draws again, and a run of
    // clashes ends with a counted name.
    const std::string stem = prefix + std::to_string(stationId);
    // For station 7 and prefix "TVPlayer", a draw of 42 gives "TVPlayer742". After 100 clashing
    // draws, "TVPlayer7_100", "TVPlayer7_101" and so on are tried in turn.
    for (int draw = 0; draw < 100; ++draw) {
        std::string name = stem + std::to_string(RandomBelow100());
        if (parent.FindChild(name) == nullptr)
            return name;
    }
    for (int n = 100;; ++n) {
        std::string name = stem + "_" + std::to_string(n);
        if (parent.FindChild(name) == nullptr)
            return name;
    }
}

void DevicePage::CreateRowControls(TTVGridControls& holder, web::Container& parent, web::ClickHandler onPicture) {
    const std::int32_t id = holder.DeviceID;
    // Moves FRows to the holder's row so that Url and Popup are read from it.
    FRows.Locate("DeviceID", std::to_string(id));
    const std::string url = FRows.FieldByName("Url").AsString();
    const std::string popup = FRows.FieldByName("Popup").AsString();

    auto& picture = parent.Add<web::Image>(FStyle.pictureNamePrefix + std::to_string(id));
    // The tag carries the station id, which HolderOf uses to find this holder from a click.
    picture.SetTag(id);
    picture.SetHostedInCell(true);
    picture.OnClick = std::move(onPicture);
    holder.PowerImage = &picture;

    auto& player = parent.Add<web::UrlLink>(UniqueName(parent, FStyle.playerLinkPrefix, id));
    player.SetCaption(url);
    player.SetUrl(url);
    player.SetTag(id);
    player.SetHostedInCell(true);
    holder.PlayerURL = &player;

    auto& popupLink = parent.Add<web::UrlLink>(UniqueName(parent, FStyle.popupLinkPrefix, id));
    popupLink.SetCaption("Popup Player");
    popupLink.SetUrl(popup);
    // The window name differs per station, so each station's pop-up opens in its own browser
    // window.
    popupLink.Target().name = FStyle.popupWindowPrefix + std::to_string(id);
    popupLink.SetTag(id);
    popupLink.SetHostedInCell(true);
    holder.PopupURL = &popupLink;
}

void DevicePage::PlaceRowControls(web::DBGridCell& cell, int pictureColumn, int playerColumn, int popupColumn) {
    // Row 0 is the title row; only data rows carry controls.
    if (cell.row <= 0)
        return;
    const auto id = ParseStationId(cell.value("DeviceID"));
    // A cell whose DeviceID does not parse, or that has no holder, keeps its text.
    TTVGridControls* holder = id ? FindGridControls(FStationControls, *id) : nullptr;
    if (holder == nullptr)
        return;
    web::Component* control = nullptr;
    if (cell.column == pictureColumn)
        control = holder->PowerImage;
    else if (cell.column == playerColumn)
        control = holder->PlayerURL;
    else if (cell.column == popupColumn)
        control = holder->PopupURL;
    else
        return;
    cell.text.clear();
    cell.rawHtml = false;
    cell.control = control;
}

TTVGridControls* DevicePage::HolderOf(const web::Component& picture) const {
    return FindGridControls(FStationControls, picture.Tag());
}

void DevicePage::SetRowState(std::int32_t stationId, bool up) {
    if (TTVGridControls* holder = FindGridControls(FStationControls, stationId))
        holder->Active = up;
    // Locate moves the cursor, so the old record number is restored afterwards and the grid's
    // current row stays put. With no current record (0 or less), the cursor stays where Locate
    // left it.
    const int at = FRows.RecNo();
    if (FRows.Locate("DeviceID", std::to_string(stationId))) {
        FRows.Edit();
        FRows.FieldByName("Status").SetString(up ? "Deactivate" : "Activate");
        FRows.Post();
    }
    if (at > 0)
        FRows.SetRecNo(at);
}

void DevicePage::RefreshRowStates() {
    for (auto& [key, holder] : FStationControls) {
        // Holders without a picture have no controls yet and are skipped.
        if (holder && holder->PowerImage && holder->Active && !StationUp(holder->DeviceID))
            SetRowState(holder->DeviceID, false);
    }
}

void DevicePage::WritePopupPages() {
    TDataModule1& module = SessionData();
    const auto idField = FRows.FieldIndex("DeviceID");
    const auto urlField = FRows.FieldIndex("Url");
    // Walks the rows by index through VisibleRow. A row whose DeviceID does not parse writes no
    // page.
    for (int row = 0; row < FRows.RecordCount(); ++row) {
        const auto values = FRows.VisibleRow(static_cast<std::size_t>(row));
        const auto id = ParseStationId(values.AsString(*idField));
        if (!id)
            continue;
        // Each row's page is written in its own try, so one failure does not stop the rows after
        // it.
        try {
            module.WriteVideoPopupPage(PopupFileName(*id), values.AsString(*urlField));
        } catch (const std::exception&) {
            // A page that cannot be written leaves its link without a player; the page still shows.
        }
    }
}

void DevicePage::OnRender() {
    TDataModule1& module = SessionData();
    // Runs on every render, so a station that stopped elsewhere already shows as stopped when its
    // picture is chosen.
    RefreshRowStates();
    if (FStyle.playPictures)
        module.ShowPlayImages(FStationControls);
    else
        module.ShowPowerImages(FStationControls);
    // The steps below run only while the layout is pending; the pictures above update on every
    // render.
    if (!FLayoutPending)
        return;
    // The base render comes first. Link colours, the page's own steps, the pop-up files and their
    // window sizes then follow in this order.
    HalvikPage::OnRender();
    module.ColorRowLinks(FStationControls);
    RenderPending();
    WritePopupPages();
    module.SetPopupSizes(FStationControls);
}
