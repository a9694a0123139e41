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

#include <algorithm>
#include <stdexcept>

namespace web = platform::web;

namespace {

constexpr int kConnectionColumns = 6;

struct ShownConnection {
    std::string user;
    std::string address;
    std::string loginTime;
    std::weak_ptr<web::Session> session;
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
    for (auto& listed : FListedConnections) {
        for (web::Component* picture : listed.pictures)
            picture->SetVisible(false);
    }
    std::vector<ShownConnection> shown;
    {
        auto locked = SessionData().Controller().Shared().Clients.Lock();
        for (const auto& entry : locked.Entries()) {
            if (entry->FInUse)
                shown.push_back({entry->FUserName, entry->FClientIP,
                                 platform::data::DisplayDateTime(entry->FLoginTime),
                                 entry->FSession != nullptr ? entry->FSession->weak_from_this()
                                                            : std::weak_ptr<web::Session>()});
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
        if (connection.session.expired())
            continue;  // a sign-in without a session offers nothing to act on
        ListedConnection& listed = Listing(connection.session);
        for (std::size_t i = 0; i < std::size(actions); ++i) {
            if (listed.pictures.size() <= i) {
                auto& image = RegionMain.Add<web::Image>(actions[i].name + std::to_string(listed.number));
                image.SetAltText(actions[i].hint);
                image.SetHint(actions[i].hint);
                image.OnClick = AdminOnly(actions[i].handler);
                image.SetStaysOnWorkers(actions[i].handler == &TFormAdmin::btnDisconnectClick);
                listed.pictures.push_back(&image);
            }
            auto& image = static_cast<web::Image&>(*listed.pictures[i]);
            image.SetTag(row);
            image.SetPictureFile(actions[i].picture);
            image.SetVisible(true);
            GridConnect.SetCellControl(row, 3 + static_cast<int>(i), &image);
        }
    }
}

TFormAdmin::ListedConnection& TFormAdmin::Listing(const std::weak_ptr<web::Session>& session) {
    for (auto& listed : FListedConnections) {
        if (!listed.session.owner_before(session) && !session.owner_before(listed.session))
            return listed;
    }
    FListedConnections.push_back({session, FNextConnectionNumber++, {}});
    return FListedConnections.back();
}

void TFormAdmin::DropEndedConnections() {
    // Never inside a click handler: the clicked picture may be among them.
    std::erase_if(FListedConnections, [this](const ListedConnection& listed) {
        if (!listed.session.expired())
            return false;
        for (web::Component* picture : listed.pictures)
            RegionMain.Remove(*picture);
        return true;
    });
}

std::optional<TFormAdmin::Connection> TFormAdmin::ConnectionBehind(const web::Component& picture) {
    const auto listed = std::find_if(FListedConnections.begin(), FListedConnections.end(),
                                     [&](const ListedConnection& each) {
                                         return std::find(each.pictures.begin(), each.pictures.end(),
                                                          &picture) != each.pictures.end();
                                     });
    if (listed == FListedConnections.end())
        return std::nullopt;
    auto session = listed->session.lock();
    if (!session)
        return std::nullopt;
    auto locked = SessionData().Controller().Shared().Clients.Lock();
    for (const auto& entry : locked.Entries()) {
        if (entry->FInUse && entry->FSession == session.get())
            return Connection{session, entry->FUserName, entry->FClientIP};
    }
    return std::nullopt;
}

void TFormAdmin::btnDisconnectClick(web::Component& sender) {
    const auto connection = ConnectionBehind(sender);
    if (!connection)
        return;
    {
        auto locked = SessionData().Controller().Shared().Clients.Lock();
        for (const auto& entry : locked.Entries()) {
            // The entry keeps its session: the session's close gives the entry back and stops
            // the user's personal stream, unless another session of the user still holds it.
            if (entry->FInUse && entry->FSession == connection->session.get() && entry->FHolders.size() <= 1)
                entry->FInUse = false;
        }
    }
    // Ended outside the list's lock, which the session's close takes. Another session is closed
    // by the framework after this request; its browser is told at its next request.
    connection->session->Terminate("session terminated");
    FillConnections();
}

void TFormAdmin::btnBanClick(web::Component& sender) {
    const auto connection = ConnectionBehind(sender);
    if (!connection || connection->address.empty())
        return;
    BlockAddress(connection->address);
}
