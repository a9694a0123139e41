#include "FormPending.h"

#include "MenuFrame.h"

#include "web/Label.h"
#include "web/Region.h"

FormPending::FormPending(TPageKind kind)
    : HalvikPage("FormPending", kind), lblPending(RegionMain.Add<platform::web::Label>("lblPending")) {
    lblPending.SetCaption("The " + PageCaption(kind) + " page is not available in this version of Halvik.");
    lblPending.SetBounds(16, TframMenu::kHeight + 24, 600, 24);
}
