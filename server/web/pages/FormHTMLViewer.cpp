/*
 * Hosts a URL window under the menu and accepts only the addresses IsViewerAddress allows. These
 * are paths under /files/ or ../files/ with no '..' after their first slash, or the version
 * table's web address. SetAddress ignores anything else, and ArrangeRegions sizes the window to
 * the theme and colours links with the theme's font colour.
 */
#include "FormHTMLViewer.h"

#include "DataModule.h"
#include "MenuFrame.h"
#include "ThemeColors.h"
#include "VersionInfoTable.h"

#include "web/Region.h"
#include "web/UrlLink.h"

bool IsViewerAddress(const std::string& address) {
    const bool served = address.rfind("../files/", 0) == 0 || address.rfind("/files/", 0) == 0;
    // The '..' search starts after the first slash, so the leading '../' of '../files/a' passes
    // while '/files/../x' is refused.
    return (served && address.find("..", address.find('/') + 1) == std::string::npos) ||
           address == version_table::WebAddress;
}

TformHTMLViewer::TformHTMLViewer()
    : HalvikPage("formHTMLViewer", TPageKind::HTMLViewer),
      RegionViewer(RegionMain.Add<platform::web::Region>("RegionViewer")),
      IWURLWindow1(RegionViewer.Add<platform::web::UrlWindow>("IWURLWindow1")) {
    if (const auto& settings = SessionData().Settings)
        SetVisitedLinkColor(CssColor(settings->FColorTheme.FontColor));
    RegionViewer.SetBorderWidth(1);
    ArrangeRegions();
}

void TformHTMLViewer::SetAddress(const std::string& address) {
    if (IsViewerAddress(address))
        IWURLWindow1.SetUrl(address);
}

const std::string& TformHTMLViewer::Address() const {
    return IWURLWindow1.Url();
}

void TformHTMLViewer::ArrangeRegions() {
    HalvikPage::ArrangeRegions();
    const int width = ThemeWidth();
    const int height = ThemeHeight() - TframMenu::kHeight;
    RegionViewer.SetBounds(0, TframMenu::kHeight, width, height);
    IWURLWindow1.SetBounds(0, 0, width, height);
    if (const auto& settings = SessionData().Settings) {
        SetLinkColor(CssColor(settings->FColorTheme.FontColor));
        SetVisitedLinkColor(CssColor(settings->FColorTheme.FontColor));
    }
}
