/*
 * Builds the administration page and wires its events. The constructor binds every control
 * reference under its parent, and each tree item, picture and grid link set up here goes through
 * AdminOnly, so the admin right is checked again on each event. The tree's items switch which one
 * of the three panels in RegionClient shows and reload that panel's data: the connection grid, the
 * log file or the access list. OnRender drops the pictures of ended sign-ins on every render. It
 * applies the theme's pictures, row count and layout only while the layout is pending and the user
 * is an administrator, and ArrangeRegions sizes everything from the theme's width and height.
 */
#include "FormAdmin.h"

#include "AppLog.h"
#include "DataModule.h"
#include "MenuFrame.h"
#include "PictureSize.h"
#include "ServerController.h"
#include "ThemeColors.h"

#include "files/PathNames.h"
#include "files/ReadFile.h"
#include "net/Whois.h"
#include "text/Encoding.h"
#include "web/DBControls.h"
#include "web/DBGrid.h"
#include "web/DBNavigator.h"
#include "web/Edit.h"
#include "web/Grid.h"
#include "web/Image.h"
#include "web/Label.h"
#include "web/ListControls.h"
#include "web/Region.h"
#include "web/TreeView.h"

#include <sstream>
#include <stdexcept>

namespace web = platform::web;

namespace {

// Width of the left column. The tree view inside it is 8 px narrower, and the client area starts
// right after it.
constexpr int kLeftWidth = 131;
constexpr int kLogNavHeight = 49;
constexpr int kIPEditHeight = 37;
// Top of the WHOIS region inside the connections panel. The connection grid's region above it is
// 10 px less high than this.
constexpr int kWhoisTop = 230;

web::Region& Panel(web::Region& parent, const char* name, bool visible) {
    auto& panel = parent.Add<web::Region>(name);
    panel.SetTag(11);  // keeps its border width when the theme colours the page
    panel.SetVisible(visible);
    return panel;
}

web::Image& PagingImage(web::Region& parent, const char* name, const char* hint) {
    auto& image = parent.Add<web::Image>(name);
    // Left 8 is only where Page Up stays; ApplyThemePictures moves the other paging pictures right
    // by the widths of the theme's pictures.
    image.SetBounds(8, 14, 0, 0);
    image.SetAltText(hint);
    image.SetHint(hint);
    return image;
}

// The lines of a server list file that name a server.
std::vector<std::string> ServerLines(const std::string& text) {
    // Trims trailing CR, spaces and tabs and leading spaces and tabs, and drops lines left blank,
    // so "  whois.arin.net \r" gives "whois.arin.net".
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const auto start = line.find_first_not_of(" \t");
        if (start != std::string::npos)
            lines.push_back(line.substr(start));
    }
    return lines;
}

} // namespace

bool TFormAdmin::IsAdministrator() {
    return MayOpenPage(TPageKind::Admin);
}

// Members are initialised in declaration order, and each parent region is declared before the
// controls added to it, so every Add runs on a constructed parent.
TFormAdmin::TFormAdmin()
    : HalvikPage("FormAdmin", TPageKind::Admin),
      RegionLeft(RegionMain.Add<web::Region>("RegionLeft")),
      IWTreeView1(RegionLeft.Add<web::TreeView>("IWTreeView1")),
      RegionClient(RegionMain.Add<web::Region>("RegionClient")),
      RegionConnect(Panel(RegionClient, "RegionConnect", true)),
      RegionConnect2(RegionConnect.Add<web::Region>("RegionConnect2")),
      GridConnect(RegionConnect2.Add<web::Grid>("GridConnect")),
      regionWhoIs(RegionConnect.Add<web::Region>("regionWhoIs")),
      IWLabel1(regionWhoIs.Add<web::Label>("IWLabel1")),
      eWhoISIP(regionWhoIs.Add<web::Edit>("eWhoISIP")),
      cbWHOISServer(regionWhoIs.Add<web::ComboBox>("cbWHOISServer")),
      iwImgWhoIS(regionWhoIs.Add<web::Image>("iwImgWhoIS")),
      mWhois(regionWhoIs.Add<web::Memo>("mWhois")),
      RegionLog(Panel(RegionClient, "RegionLog", false)),
      RegionLogNav(RegionLog.Add<web::Region>("RegionLogNav")),
      imgLogPageUp(PagingImage(RegionLogNav, "imgLogPageUp", "Page Up")),
      imgLogFirst(PagingImage(RegionLogNav, "imgLogFirst", "First")),
      imgLogLast(PagingImage(RegionLogNav, "imgLogLast", "Last")),
      imgLogPageDown(PagingImage(RegionLogNav, "imgLogPageDown", "Page Down")),
      dbglog(RegionLog.Add<web::DBGrid>("dbglog")),
      RegionIP(Panel(RegionClient, "RegionIP", false)),
      RegionIPEdit(RegionIP.Add<web::Region>("RegionIPEdit")),
      IWLabel2(RegionIPEdit.Add<web::Label>("IWLabel2")),
      IWDBEdit1(RegionIPEdit.Add<web::DBEdit>("IWDBEdit1")),
      IWDBComboBox1(RegionIPEdit.Add<web::DBComboBox>("IWDBComboBox1")),
      dbgIP(RegionIP.Add<web::DBGrid>("dbgIP")),
      IWDBNavigator1(RegionIP.Add<web::DBNavigator>("IWDBNavigator1")) {
    RegionLeft.SetBorderWidth(1);
    IWTreeView1.SetCssClass("TreeViewFont");
    IWTreeView1.SetBounds(4, 4, kLeftWidth - 8, 120);
    // Each tree item's name, caption and handler; the loop wraps every handler in AdminOnly.
    const struct {
        const char* name;
        const char* caption;
        void (TFormAdmin::*handler)(web::TreeItem&);
    } items[] = {
        {"TVConnections", "Connections", &TFormAdmin::IWTreeView1TVConnectionsClick},
        {"TVLog", "Log", &TFormAdmin::IWTreeView1TVLogClick},
        {"IPSecurity", "IP Security", &TFormAdmin::IWTreeView1IPSecurityClick},
    };
    for (const auto& item : items) {
        auto& added = IWTreeView1.Add(item.name, item.caption);
        added.SetCssClass("TreeViewItemFont");
        added.OnClick = AdminOnly(item.handler);
    }

    // The connections and WHOIS.
    GridConnect.SetCssClass("DataGridFont");
    GridConnect.SetBorderWidth(1);
    GridConnect.SetCellPadding(1);
    GridConnect.SetShowLines(true);
    regionWhoIs.SetBorderWidth(1);
    IWLabel1.SetCaption("IP/ URL");
    IWLabel1.SetBounds(8, 10, 50, 20);
    eWhoISIP.SetCssClass("EditFont");
    eWhoISIP.SetBounds(60, 8, 200, 21);
    eWhoISIP.SetMaxLength(255);
    cbWHOISServer.SetCssClass("ComboboxFont");
    cbWHOISServer.SetBounds(270, 8, 200, 21);
    iwImgWhoIS.SetBounds(480, 6, 22, 22);
    iwImgWhoIS.SetAltText("Lookup");
    iwImgWhoIS.SetHint("Lookup");
    iwImgWhoIS.OnClick = AdminOnly(&TFormAdmin::btnWhoIsLookupClick);
    // Ties the address box's enter action to the lookup picture.
    eWhoISIP.SetEnterAction(&iwImgWhoIS);
    mWhois.SetReadOnly(true);
    // The width starts at 0; ArrangeRegions sets the memo's width and height from its region.
    mWhois.SetBounds(5, 40, 0, 250);
    LoadWhoisServers();

    // The log.
    imgLogPageUp.OnClick = AdminOnly(&TFormAdmin::imgLogPageUpClick);
    imgLogFirst.OnClick = AdminOnly(&TFormAdmin::imgLogFirstClick);
    imgLogLast.OnClick = AdminOnly(&TFormAdmin::imgLogLastClick);
    imgLogPageDown.OnClick = AdminOnly(&TFormAdmin::imgLogPageDownClick);
    cdsLog.CreateDataSet(AppLog::Columns());
    dbglog.SetDataset(&cdsLog);
    dbglog.AddColumn("Date - Time", "MessageDate").width = "170px";
    dbglog.AddColumn("Message", "Message");
    dbglog.AddColumn("Type", "MType").width = "50px";
    dbglog.SetShowTitles(true);
    web::Font logFont;
    logFont.name = "Arial";
    logFont.color = "maroon";
    dbglog.SetFont(logFont);
    // This is only a starting value. OnRender replaces it with the theme's LogGridRows, and the
    // paging pictures step by this limit.
    dbglog.SetRowLimit(20);

    // The access list.
    IWLabel2.SetCaption("IP");
    IWLabel2.SetBounds(8, 10, 20, 20);
    IWDBEdit1.Bind(&cdsIP, "IP");
    IWDBEdit1.SetBounds(32, 8, 160, 21);
    IWDBEdit1.SetMaxLength(30);
    IWDBComboBox1.Bind(&cdsIP, "Access");
    // The Access field is edited by choosing one of these two values.
    IWDBComboBox1.SetItems({"Allow", "Block"});
    IWDBComboBox1.SetBounds(200, 8, 90, 21);
    dbgIP.SetDataset(&cdsIP);
    auto& ipColumn = dbgIP.AddColumn("IP", "IP");
    ipColumn.linkField = "IP";
    ipColumn.OnClick = AdminOnly(&TFormAdmin::dbgIPColumns0Click);
    dbgIP.AddColumn("Access", "Access");
    dbgIP.SetShowIndicator(true);
    dbgIP.SetShowTitles(true);
    dbgIP.SetFromStart(true);
    dbgIP.SetLinksNameRows(true);
    dbgIP.SetCurrentRowColor("aqua");
    dbgIP.SetRowLimit(20);
    // The first column, the IP, takes 80% of the row's width.
    dbgIP.OnRenderCell = [](web::DBGridCell& cell) {
        if (cell.column == 0)
            cell.width = "80%";
    };
    SetUpIPNavigator();

    InitConnectionGrid();
    // A user without the right never sees the page's panels, whatever opened it.
    if (!IsAdministrator()) {
        RegionLeft.SetVisible(false);
        RegionClient.SetVisible(false);
    }
}

TFormAdmin::~TFormAdmin() = default;

void TFormAdmin::LoadWhoisServers() {
    // The built-in servers stay the list unless Whois.txt exists and is read and decoded without
    // an exception. A readable file with no server lines gives an empty list.
    std::vector<std::string> servers(std::begin(kDefaultWhoisServers), std::end(kDefaultWhoisServers));
    const std::string file = SessionData().Controller().Paths().AppPath + "Whois.txt";
    if (platform::files::ExistsNoCase(file)) {
        try {
            servers = ServerLines(platform::text::DecodeText(
                platform::files::ReadFileBytes(platform::files::ResolveNoCase(file))));
        } catch (const std::exception&) {
            // An unreadable list leaves the built-in servers.
        }
    }
    cbWHOISServer.SetItems(std::move(servers));
    // Selects the first server, so a lookup has one before the user picks.
    cbWHOISServer.SetItemIndex(0);
}

void TFormAdmin::OnRender() {
    // Runs on every render, before the layout check, so ended sign-ins lose their pictures even
    // when nothing is laid out.
    DropEndedConnections();
    if (!FLayoutPending || !IsAdministrator())
        return;
    // A picture that cannot be read fails this render; the layout is tried again at the next.
    ApplyThemePictures();
    // The log grid's page size follows the theme, and so does the step of the paging pictures.
    dbglog.SetRowLimit(SessionData().Settings->FColorTheme.LogGridRows);
    HalvikPage::OnRender();
    // The connection list is rebuilt after the base render on each laid-out render.
    FillConnections();
}

void TFormAdmin::ApplyThemePictures() {
    const UColorTheme& theme = SessionData().Settings->FColorTheme;
    iwImgWhoIS.SetPictureFile(theme.LookupImage);
    imgLogPageUp.SetPictureFile(theme.PageUpImage);
    imgLogFirst.SetPictureFile(theme.FirstImage);
    imgLogLast.SetPictureFile(theme.LastImage);
    imgLogPageDown.SetPictureFile(theme.PageDownImage);
    const std::string files = SessionData().Controller().Paths().FilesPath;
    // Pixel width of a theme picture read from the files folder.
    const auto widthOf = [&](const std::string& picture) {
        return ReadPictureSize(platform::files::ResolveNoCase(files + picture)).width;
    };
    // Lays the paging pictures out left to right, 3 px apart. With Page Up at left 8 and 20 px
    // wide, First goes to 31; with First 20 px wide, Last goes to 54.
    imgLogFirst.SetLeft(imgLogPageUp.Left() + widthOf(theme.PageUpImage) + 3);
    imgLogLast.SetLeft(imgLogFirst.Left() + widthOf(theme.FirstImage) + 3);
    imgLogPageDown.SetLeft(imgLogLast.Left() + widthOf(theme.LastImage) + 3);
}

void TFormAdmin::ArrangeRegions() {
    HalvikPage::ArrangeRegions();
    const int width = ThemeWidth();
    const int height = ThemeHeight();
    const int menu = TframMenu::kHeight;
    // With a theme 800 px wide, the client area is 800 - 131 - 1 = 668 px, and each panel is 3 px
    // narrower, 665.
    const int client = width - kLeftWidth - 1;
    RegionLeft.SetBounds(0, menu, kLeftWidth, height - menu - 1);
    RegionClient.SetBounds(kLeftWidth, menu, client, height - menu - 1);
    RegionConnect.SetBounds(0, 0, client - 3, height - menu - 4);
    RegionLog.SetBounds(0, 1, client - 3, height - menu - 4);
    RegionIP.SetBounds(0, 1, client - 3, height - menu - 4);
    RegionConnect2.SetBounds(5, 5, RegionConnect.Width() - 10, kWhoisTop - 10);
    // max(0, ...) keeps heights from going negative when the theme is too short for the WHOIS
    // region's top.
    regionWhoIs.SetBounds(5, kWhoisTop, RegionConnect.Width() - 10,
                          std::max(0, RegionConnect.Height() - kWhoisTop - 5));
    mWhois.SetWidth(regionWhoIs.Width() - 10);
    mWhois.SetHeight(std::max(0, regionWhoIs.Height() - mWhois.Top() - 5));
    GridConnect.SetBounds(0, 0, RegionConnect2.Width() - 3, 0);
    RegionLogNav.SetBounds(5, 0, client - 15, kLogNavHeight);
    dbglog.SetBounds(5, RegionLogNav.Height() + 1, client - 15, 0);
    RegionIPEdit.SetBounds(5, 0, client - 15, kIPEditHeight);
    dbgIP.SetBounds(2, RegionIPEdit.Height() + 1, client - 6, 0);
    IWDBNavigator1.SetBounds(300, 8, 0, 0);
    const std::string link = CssColor(SessionData().Settings->FColorTheme.FontColor);
    SetLinkColor(link);
    // Visited links take the same colour, so a link keeps its colour once used.
    SetVisitedLinkColor(link);
}

void TFormAdmin::ShowPanel(web::Region& panel) {
    // Shows exactly the given panel and hides the other two.
    for (web::Region* each : {&RegionConnect, &RegionLog, &RegionIP})
        each->SetVisible(each == &panel);
}

void TFormAdmin::IWTreeView1TVConnectionsClick(web::TreeItem&) {
    ShowPanel(RegionConnect);
    // Each switch reloads the panel's data, so it shows the state at the time of the click.
    FillConnections();
}

void TFormAdmin::IWTreeView1TVLogClick(web::TreeItem&) {
    ShowPanel(RegionLog);
    LoadLog();
}

void TFormAdmin::IWTreeView1IPSecurityClick(web::TreeItem&) {
    ShowPanel(RegionIP);
    LoadIPList();
}

void TFormAdmin::LoadLog() {
    // The log keeps its newest rows in memory for a moment; the file shown must hold them.
    FlushAppLog();
    const std::string file = SessionData().Controller().Paths().AppLogFile;
    if (!platform::files::ExistsNoCase(file))
        return;
    try {
        // Loaded into a local dataset and moved into cdsLog only when every step succeeded, so a
        // failure leaves cdsLog as it was.
        platform::data::Dataset log;
        log.LoadFromFile(platform::files::ResolveNoCase(file));
        // Ordered by MessageDate, so First stands on the first row of that order.
        log.AddIndex("MessageDate", {{"MessageDate", true}});
        log.SetIndexName("MessageDate");
        log.First();
        cdsLog = std::move(log);
    } catch (const std::exception&) {
        // The grid keeps what it showed.
    }
}

void TFormAdmin::imgLogPageUpClick(web::Component&) {
    // cdsLog stays inactive until a log file has been loaded, and paging then does nothing. MoveBy
    // steps one whole grid page.
    if (cdsLog.Active())
        cdsLog.MoveBy(-dbglog.RowLimit());
}

void TFormAdmin::imgLogFirstClick(web::Component&) {
    if (cdsLog.Active())
        cdsLog.First();
}

void TFormAdmin::imgLogLastClick(web::Component&) {
    if (cdsLog.Active())
        cdsLog.Last();
}

void TFormAdmin::imgLogPageDownClick(web::Component&) {
    if (cdsLog.Active())
        cdsLog.MoveBy(dbglog.RowLimit());
}

void TFormAdmin::btnWhoIsLookupClick(web::Component&) {
    // Cleared first, so an address that gives no query line leaves the memo empty.
    mWhois.Clear();
    const std::string query = platform::net::WhoisQueryLine(eWhoISIP.Text());
    if (query.empty())
        return;
    // The server is the item chosen from the list this page offered, never posted text. A
    // failure reaches the browser as an alert.
    mWhois.SetText(platform::net::WhoisQuery(cbWHOISServer.SelectedText(), query));
}

void TFormAdmin::btnLookupClick(web::Component& sender) {
    const auto connection = ConnectionBehind(sender);
    if (!connection)
        return;
    // Puts the sign-in's address in the box and runs the same lookup, so the server chosen in the
    // list applies. A sign-in that has ended does nothing.
    eWhoISIP.SetText(connection->address);
    btnWhoIsLookupClick(sender);
}
