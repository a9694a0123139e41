#pragma once
// The user's own settings: the picture sizes of the image library's thumbnails and the size
// and quality of desktop snapshots, saved into the user's uConfig.ini. Open to every user; the
// landing page of a user without any page right.

#include "PageBase.h"

#include <functional>
#include <vector>

namespace platform::web {
class Button;
class CheckBox;
class Edit;
class Label;
class Region;
class TreeItem;
class TreeView;
}

class TFormUserSettings : public HalvikPage {
public:
    TFormUserSettings();

    platform::web::Region& RegionSave;
    platform::web::Button& IWButton1;
    platform::web::Region& RegionLeft;
    platform::web::TreeView& IWTreeView1;
    platform::web::Region& RegionClient;
    platform::web::Region& RegImageSettings;
    platform::web::Edit& eThumbHeight;
    platform::web::Edit& eThumbWidth;
    platform::web::Region& RegDeskTop;
    platform::web::Edit& eDeskJpegQuality;
    platform::web::Edit& eDeskHeight;
    platform::web::Edit& eDeskWidth;
    platform::web::Edit& eRefreshRate;
    platform::web::CheckBox& ckbAutoRefresh;

    void IWTreeView1TreeItemClick(platform::web::TreeItem& item);
    // Stores each edit that holds digits only (others keep their setting) and saves the
    // user's uConfig.ini. The streaming profiles are not this page's and are not written.
    void IWButton1Click(platform::web::Component& sender);

protected:
    void ArrangeRegions() override;

private:
    void ShowSettingsPanel();
    // The edits with the settings they show, in the order a save reads them.
    std::vector<std::pair<platform::web::Edit*, std::reference_wrapper<int>>> EditedSettings();

    platform::web::TreeItem* FSelectedItem = nullptr;
};
