// The administration page's list of signed-in users: disconnect, ban and look up a user.
#include "FormAdmin.h"

#include "AccessList.h"
#include "DataModule.h"
#include "ServerController.h"

#include "data/DataValue.h"
#include "web/Grid.h"
#include "web/Image.h"
#include "web/Region.h"
#include "web/Session.h"

#include <stdexcept>

namespace web = platform::web;

namespace {

constexpr int kConnectionColumns = 6;

struct ShownConnection {
    std::string user;
    std::string address;
    std::string loginTime;
};

} // namespace

void TFormAdmin::InitConnectionGrid() {
    GridConnect.SetColumnCount(kConnectionColumns);
    GridConnect.SetRowCount(1);
    const char* titles[kConnectionColumns] = {"Username", "IP Address", "Connected Time",
                                              "Disconnect User", "Ban IP", "Lookup IP"};
    for (int column = 0; column < kConnectionColumns; ++column) {
        GridConnect.Cell(0, column).header = true;
        GridConnect.SetCellText(0, column, titles[column]);
    }
}

void TFormAdmin::FillConnections() {
    // The rows' pictures are kept for the next fill rather than freed: a fill runs inside the
    // click handler of one of them.
    GridConnect.SetRowCount(1);
    for (auto& [row, pictures] : FConnectionImages) {
        for (web::Component* picture : pictures)
            picture->SetVisible(false);
    }
    std::vector<ShownConnection> shown;
    {
        auto locked = SessionData().Controller().Shared().Clients.Lock();
        for (const auto& entry : locked.Entries()) {
            if (entry->FInUse)
                shown.push_back({entry->FUserName, entry->FClientIP,
                                 platform::data::DisplayDateTime(entry->FLoginTime)});
        }
    }
    const UColorTheme& theme = SessionData().Settings->FColorTheme;
    const struct {
        const char* name;
        const std::string& picture;
        void (TFormAdmin::*handler)(web::Component&);
        const char* hint;
    } actions[] = {
        {"btnDisconnect", theme.DisconnectImage, &TFormAdmin::btnDisconnectClick, "Disconnect User"},
        {"btnBan", theme.BanImage, &TFormAdmin::btnBanClick, "Ban IP"},
        {"btnLookup", theme.LookupImage, &TFormAdmin::btnLookupClick, "Lookup IP"},
    };
    for (const auto& connection : shown) {
        const int row = GridConnect.RowCount();
        GridConnect.SetRowCount(row + 1);
        GridConnect.SetCellText(row, 0, connection.user);
        GridConnect.SetCellText(row, 1, connection.address);
        GridConnect.SetCellText(row, 2, connection.loginTime);
        auto& pictures = FConnectionImages[row];
        for (std::size_t i = 0; i < std::size(actions); ++i) {
            if (pictures.size() <= i) {
                auto& image = RegionMain.Add<web::Image>(actions[i].name + std::to_string(row));
                image.SetTag(row);
                image.SetAltText(actions[i].hint);
                image.SetHint(actions[i].hint);
                image.OnClick = AdminOnly(actions[i].handler);
                image.SetStaysOnWorkers(actions[i].handler == &TFormAdmin::btnDisconnectClick);
                pictures.push_back(&image);
            }
            auto& image = static_cast<web::Image&>(*pictures[i]);
            image.SetPictureFile(actions[i].picture);
            image.SetVisible(true);
            GridConnect.SetCellControl(row, 3 + static_cast<int>(i), &image);
        }
    }
}

std::string TFormAdmin::ConnectionCell(const web::Component& sender, int column) {
    const int row = sender.Tag();
    if (row < 1 || row >= GridConnect.RowCount())
        return {};
    return GridConnect.Cell(row, column).text;
}

void TFormAdmin::btnDisconnectClick(web::Component& sender) {
    const std::string user = ConnectionCell(sender, 0);
    const std::string address = ConnectionCell(sender, 1);
    std::shared_ptr<web::Session> session;
    {
        auto locked = SessionData().Controller().Shared().Clients.Lock();
        for (const auto& entry : locked.Entries()) {
            if (!entry->FInUse || entry->FUserName != user || entry->FClientIP != address ||
                entry->FSession == nullptr)
                continue;
            entry->FInUse = false;
            // The entry keeps its session: the session's close gives the entry back and stops
            // the user's personal stream.
            session = entry->FSession->shared_from_this();
            break;
        }
    }
    if (!session)
        return;
    // Ended outside the list's lock, which the session's close takes. Another session is closed
    // by the framework after this request; its browser is told at its next request.
    session->Terminate("session terminated");
    FillConnections();
}

void TFormAdmin::btnBanClick(web::Component& sender) {
    const std::string address = ConnectionCell(sender, 1);
    if (address.empty())
        return;
    BlockAddress(address);
}
