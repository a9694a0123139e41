#pragma once
// The administration page: a tree on the left switches between the signed-in users (with
// pictures to disconnect a user, to block the user's address and to look the address up in
// WHOIS), the application log newest first, page by page, and the access list IPMan.xml as an
// editable grid. Only users with the admin right reach it: every event checks that right
// again on the server, whatever the browser posts.

#include "PageBase.h"

#include "data/Dataset.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::web {
class ComboBox;
class DBComboBox;
class DBEdit;
class DBGrid;
class DBNavigator;
class Edit;
class Grid;
class Image;
class Label;
class Memo;
class Region;
class Session;
class TreeItem;
class TreeView;
enum class NavButton;
}

class TFormAdmin : public HalvikPage {
public:
    TFormAdmin();
    ~TFormAdmin() override;

    platform::web::Region& RegionLeft;
    platform::web::TreeView& IWTreeView1;
    platform::web::Region& RegionClient;
    // The signed-in users and the WHOIS lookup.
    platform::web::Region& RegionConnect;
    platform::web::Region& RegionConnect2;
    platform::web::Grid& GridConnect;
    platform::web::Region& regionWhoIs;
    platform::web::Label& IWLabel1;
    platform::web::Edit& eWhoISIP;
    platform::web::ComboBox& cbWHOISServer;
    platform::web::Image& iwImgWhoIS;
    platform::web::Memo& mWhois;
    // The application log.
    platform::web::Region& RegionLog;
    platform::web::Region& RegionLogNav;
    platform::web::Image& imgLogPageUp;
    platform::web::Image& imgLogFirst;
    platform::web::Image& imgLogLast;
    platform::web::Image& imgLogPageDown;
    platform::web::DBGrid& dbglog;
    // The access list.
    platform::web::Region& RegionIP;
    platform::web::Region& RegionIPEdit;
    platform::web::Label& IWLabel2;
    platform::web::DBEdit& IWDBEdit1;
    platform::web::DBComboBox& IWDBComboBox1;
    platform::web::DBGrid& dbgIP;
    platform::web::DBNavigator& IWDBNavigator1;

    platform::data::Dataset cdsLog;
    platform::data::Dataset cdsIP;

    void OnRender() override;

    // The tree's items.
    void IWTreeView1TVConnectionsClick(platform::web::TreeItem& item);
    void IWTreeView1TVLogClick(platform::web::TreeItem& item);
    void IWTreeView1IPSecurityClick(platform::web::TreeItem& item);

    // The pictures of a connection row; the sender's tag is the row in GridConnect.
    void btnDisconnectClick(platform::web::Component& sender);
    void btnBanClick(platform::web::Component& sender);
    void btnLookupClick(platform::web::Component& sender);
    void btnWhoIsLookupClick(platform::web::Component& sender);

    void imgLogPageUpClick(platform::web::Component& sender);
    void imgLogFirstClick(platform::web::Component& sender);
    void imgLogLastClick(platform::web::Component& sender);
    void imgLogPageDownClick(platform::web::Component& sender);

    // Selects the row of the address the grid showed.
    void dbgIPColumns0Click(const std::string& ip);

    // Rebuilds the connection grid from the client list.
    void FillConnections();

protected:
    void ArrangeRegions() override;

private:
    void InitConnectionGrid();
    void ShowPanel(platform::web::Region& panel);
    void LoadWhoisServers();
    void ApplyThemePictures();
    void LoadLog();
    void LoadIPList();
    void SetUpIPNavigator();
    // The navigator's checks and saves: a row is posted only with an address the access check
    // understands, and every post and delete goes to IPMan.xml at once.
    void IPListBeforeAction(platform::web::NavButton button);
    void IPListAfterAction(platform::web::NavButton button);
    void cdsIPAfterInsert();
    // A change of the access list: `change` edits the file's table under its update lock and
    // names the ID of the row to show (or ""); the file is saved atomically and shown again.
    using IPListChange = std::function<std::string(platform::data::Dataset& list)>;
    void SaveIPList(const IPListChange& change);
    // Sets `address` to "Block" in IPMan.xml: its row when it has one, else a new row.
    void BlockAddress(const std::string& address);
    // The signed-in user behind a connection row's picture: its session, user name and
    // address; nullopt once that sign-in has ended.
    struct Connection {
        std::shared_ptr<platform::web::Session> session;
        std::string user;
        std::string address;
    };
    std::optional<Connection> ConnectionBehind(const platform::web::Component& picture);
    // Frees the pictures of sign-ins that have ended.
    void DropEndedConnections();
    // Runs `handler` only for a signed-in user with the admin right.
    template <class... Args>
    std::function<void(Args&...)> AdminOnly(void (TFormAdmin::*handler)(Args&...)) {
        return [this, handler](Args&... args) {
            if (IsAdministrator())
                (this->*handler)(args...);
        };
    }
    // Only an administrator's page is ever shown, but the right is checked for every event.
    static bool IsAdministrator();

    // A sign-in the connection list has shown and the pictures of its row, which carry its
    // number in their names: a click acts on that sign-in, whichever row it stands in now, and
    // on nothing once it has ended.
    struct ListedConnection {
        std::weak_ptr<platform::web::Session> session;
        int number = 0;
        std::vector<platform::web::Component*> pictures;  // owned by RegionMain
    };
    std::vector<ListedConnection> FListedConnections;
    // The listing of `session`, made (with its number) when it has none yet.
    ListedConnection& Listing(const std::weak_ptr<platform::web::Session>& session);
    int FNextConnectionNumber = 1;
    // What the navigator's post or delete about to run changes in the file.
    IPListChange FPendingChange;
};

// The built-in WHOIS servers, offered when the program folder has no Whois.txt.
inline constexpr const char* kDefaultWhoisServers[] = {"whois.arin.net", "whois.ripe.net"};
