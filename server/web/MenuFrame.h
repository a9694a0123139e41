#pragma once
// The menu bar at the top of every page after sign-in. It opens the pages the signed-in user
// may see and hides the others, offers the colour themes of Templates/ as "Skins", opens help,
// home and about in the HTML viewer, signs the user out, and keeps the session alive while a
// page stays open (its timer posts back every ten minutes, within the 20-minute time-out).

#include "PageBase.h"

#include "web/Region.h"

#include <string>
#include <vector>

namespace platform::web {
class Menu;
class MenuItem;
class Timer;
}

class TframMenu : public platform::web::Frame {
public:
    static constexpr int kHeight = 25;
    static constexpr int kKeepAliveMs = 600001;

    explicit TframMenu(std::string name);

    platform::web::Region& IWRegion1;
    platform::web::Menu& fraMainMenu;
    platform::web::Timer& IWTimer1;

    // Hides the items of the pages the user may not open and fills the Skins sub-menu with
    // the theme files under Templates/ (once per frame).
    void ApplyAccessRights();
    // Sizes the frame, its region and its menu to `width`.
    void Arrange(int width);

    // The item handlers.
    void OpenPageItem(platform::web::MenuItem& item);
    void miTrelkHelp1Click(platform::web::MenuItem& item);
    void miAppHomePage1Click(platform::web::MenuItem& item);
    void miAbout1Click(platform::web::MenuItem& item);
    void miSkinItemselectedClick(platform::web::MenuItem& item);
    void SignOut1Click(platform::web::MenuItem& item);
    void IWTimer1Timer(platform::web::Component& sender);

    // The theme files the Skins items stand for, by the item's tag.
    const std::vector<std::string>& SkinFiles() const noexcept { return FSkinFiles; }

private:
    void BuildItems();
    void OpenViewer(const std::string& address);

    std::vector<std::string> FSkinFiles;
};

// Is the signed-in user allowed to open pages of `kind`? (The settings, viewer and help are
// open to every user.)
bool MayOpenPage(TPageKind kind);

// The addresses the Help items open.
inline constexpr const char* kHelpAddress = "../files/help.htm";
inline constexpr const char* kAboutAddress = "../files/about.htm";

// Ends the session of the signed-in user: logs it, and sends the browser to the sign-out page
// of Server.xml when there is one (copied into Files/ when it lies elsewhere).
void SignOut();
