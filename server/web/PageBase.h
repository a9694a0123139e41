#pragma once
// What every page after sign-in shares: RegionMain filling the page, the menu frame at its
// top, the page kind that names its template in the user's colour theme, and the layout that
// is re-applied (colours, regions, template) at the first render and after every change of
// theme or settings. A page adds its components to RegionMain in its constructor and lays
// them out in ArrangeRegions.

#include "web/Form.h"

#include <string>

namespace platform::web {
class Region;
}
class TframMenu;

// The page kinds, by the number the colour theme's template keys are known by.
enum class TPageKind : int {
    Audio = 0,
    Video = 1,
    ImageLibrary = 2,
    DVDCD = 3,
    TV = 4,
    Camera = 5,
    UserSettings = 6,
    Desktop = 7,
    Admin = 8,
    HTMLViewer = 9,
    Extra = 10,
    Default = 11,
};

class HalvikPage : public platform::web::Form {
public:
    // Builds RegionMain and the menu frame, applies the user's access rights to the menu and
    // picks the page's template. Runs inside the session's request.
    HalvikPage(std::string name, TPageKind kind);
    ~HalvikPage() override;

    TPageKind Kind() const noexcept { return FKind; }

    platform::web::Region& RegionMain;
    TframMenu& framMenu1;

    // The next render re-applies colours, layout and template, then clears the flag.
    bool FLayoutPending = true;

    void OnRender() override;

protected:
    // Sizes the page's regions after the theme's Width and Height.
    virtual void ArrangeRegions();
    // The theme's page size and the menu's height, for ArrangeRegions.
    int ThemeWidth() const;
    int ThemeHeight() const;
    // The address the current session's browser connects from ("" outside a session).
    static std::string ClientAddress();

private:
    TPageKind FKind;
};

// Points `page` at its template: the theme's template for `kind`, or the theme's
// templatefile when no such file lies under Templates/. Kinds above 11 keep the page's own.
void SelectPageTemplate(platform::web::Form& page, TPageKind kind);

// The page's name as the menu shows it ("Audio", "Setup", ...).
std::string PageCaption(TPageKind kind);

// The template key's value of `kind` in the signed-in user's theme ("" for kinds above 11).
std::string ThemeTemplateFor(TPageKind kind);
