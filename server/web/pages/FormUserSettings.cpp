#include "FormUserSettings.h"

#include "DataModule.h"
#include "IsAllDigits.h"
#include "MenuFrame.h"

#include "web/Button.h"
#include "web/Edit.h"
#include "web/Label.h"
#include "web/Region.h"
#include "web/TreeView.h"

#include <charconv>
#include <stdexcept>

namespace web = platform::web;

namespace {

constexpr int kSaveHeight = 32;
constexpr int kLeftWidth = 162;

web::Region& Panel(web::Region& parent, const char* name, const char* title) {
    auto& panel = parent.Add<web::Region>(name);
    panel.SetTag(11);  // keeps its border width when the theme colours the page
    panel.SetBorderWidth(2);
    auto& caption = panel.Add<web::Label>(std::string(name) + "Title");
    caption.SetCaption(title);
    caption.SetBounds(8, 6, 300, 20);
    return panel;
}

// A caption and its edit on one line of a panel.
web::Edit& SettingEdit(web::Region& panel, const char* name, const char* caption, int top) {
    auto& label = panel.Add<web::Label>(std::string(name) + "Label");
    label.SetCaption(caption);
    label.SetBounds(16, top + 3, 110, 20);
    auto& edit = panel.Add<web::Edit>(name);
    edit.SetBounds(130, top, 80, 21);
    edit.SetMaxLength(10);
    return edit;
}

int ToInteger(const std::string& digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        throw std::out_of_range("'" + digits + "' is not a valid integer value");
    return value;
}

} // namespace

TFormUserSettings::TFormUserSettings()
    : HalvikPage("FormUserSettings", TPageKind::UserSettings),
      RegionSave(RegionMain.Add<web::Region>("RegionSave")),
      IWButton1(RegionSave.Add<web::Button>("IWButton1")),
      RegionLeft(RegionMain.Add<web::Region>("RegionLeft")),
      IWTreeView1(RegionLeft.Add<web::TreeView>("IWTreeView1")),
      RegionClient(RegionMain.Add<web::Region>("RegionClient")),
      RegImageSettings(Panel(RegionClient, "RegImageSettings", "Image Library Settings")),
      eThumbHeight(SettingEdit(RegImageSettings, "eThumbHeight", "Thumb Height", 36)),
      eThumbWidth(SettingEdit(RegImageSettings, "eThumbWidth", "Thumb Width", 64)),
      RegDeskTop(Panel(RegionClient, "RegDeskTop", "Desktop Settings")),
      eDeskJpegQuality(SettingEdit(RegDeskTop, "eDeskJpegQuality", "Jpeg Quality", 36)),
      eDeskHeight(SettingEdit(RegDeskTop, "eDeskHeight", "Image Height", 64)),
      eDeskWidth(SettingEdit(RegDeskTop, "eDeskWidth", "Image Width", 92)),
      eRefreshRate(SettingEdit(RegDeskTop, "eRefreshRate", "Refresh Rate", 120)),
      ckbAutoRefresh(RegDeskTop.Add<web::CheckBox>("ckbAutoRefresh")) {
    AddScriptUrl("/files/colorPicker.js");
    IWButton1.SetCaption("Save");
    IWButton1.SetCssClass("ButtonFont");
    IWButton1.SetBounds(8, 4, 75, 24);
    IWButton1.OnClick = [this](web::Component& sender) { IWButton1Click(sender); };
    RegionSave.SetBorderWidth(1);
    RegionLeft.SetBorderWidth(1);
    IWTreeView1.SetBounds(4, 4, kLeftWidth - 8, 120);
    auto& imageItem = IWTreeView1.Add("TVImageLibSettings", "Image Library");
    IWTreeView1.Add("IWTreeView1Item0", "Desktop");
    IWTreeView1.OnTreeItemClick = [this](web::TreeItem& item) { IWTreeView1TreeItemClick(item); };
    FSelectedItem = &imageItem;

    auto& percent = RegDeskTop.Add<web::Label>("lblPercent");
    percent.SetCaption("%");
    percent.SetBounds(214, 39, 20, 20);
    // Shown by no build of the page; the refresh rate is still written back as it was.
    eRefreshRate.SetVisible(false);
    RegDeskTop.FindChild("eRefreshRateLabel")->SetVisible(false);
    ckbAutoRefresh.SetCaption("Auto Refresh");
    ckbAutoRefresh.SetBounds(16, 148, 160, 20);
    ckbAutoRefresh.SetVisible(false);
    RegDeskTop.SetVisible(false);

    const TUserSettings& s = *SessionData().Settings;
    for (auto& [edit, setting] : EditedSettings())
        edit->SetText(std::to_string(setting.get()));
    ckbAutoRefresh.SetChecked(s.DeskTopAutoRefresh);
    ArrangeRegions();
}

std::vector<std::pair<web::Edit*, std::reference_wrapper<int>>> TFormUserSettings::EditedSettings() {
    TUserSettings& s = *SessionData().Settings;
    return {{&eRefreshRate, s.DeskTopRefreshRate}, {&eDeskJpegQuality, s.DeskTopJpegQuality},
            {&eThumbWidth, s.ThumbImgWidth},       {&eThumbHeight, s.ThumbImgHeight},
            {&eDeskHeight, s.DesktopHeight},       {&eDeskWidth, s.DeskTopWidth}};
}

void TFormUserSettings::IWTreeView1TreeItemClick(web::TreeItem& item) {
    FSelectedItem = &item;
    ShowSettingsPanel();
}

void TFormUserSettings::ShowSettingsPanel() {
    RegImageSettings.SetVisible(false);
    RegDeskTop.SetVisible(false);
    if (FSelectedItem == nullptr)
        return;
    if (FSelectedItem->Caption() == "Image Library")
        RegImageSettings.SetVisible(true);
    else if (FSelectedItem->Caption() == "Desktop")
        RegDeskTop.SetVisible(true);
}

void TFormUserSettings::IWButton1Click(web::Component&) {
    TDataModule1& data = SessionData();
    // All values are converted before any is stored: a number too large fails the whole save.
    std::vector<std::pair<int*, int>> changes;
    for (auto& [edit, setting] : EditedSettings()) {
        if (IsAllDigits(edit->Text()))
            changes.emplace_back(&setting.get(), ToInteger(edit->Text()));
    }
    for (auto& [setting, value] : changes)
        *setting = value;
    // The streaming profile is not written back to Users.xml: this page cannot change it, and
    // writing the values read at sign-in would undo a change the user manager saved since.
    data.Settings->SavePreferences();
    data.RefreshOpenPages();
}

void TFormUserSettings::ArrangeRegions() {
    HalvikPage::ArrangeRegions();
    const int width = ThemeWidth();
    const int height = ThemeHeight();
    const int menu = TframMenu::kHeight;
    RegionSave.SetBounds(0, menu, width - 1, kSaveHeight);
    const int lower = height - menu - kSaveHeight - 1;
    RegionLeft.SetBounds(0, menu + kSaveHeight, kLeftWidth, lower);
    RegionClient.SetBounds(kLeftWidth, menu + kSaveHeight, width - kLeftWidth - 1, lower);
    for (web::Region* panel : {&RegImageSettings, &RegDeskTop})
        panel->SetBounds(0, 2, RegionClient.Width() - 2, RegionLeft.Height() - 5);
}
