#pragma once
// The stand-in for a page this build does not have yet: the menu and the sign-in can open
// every kind, and the page says plainly that it is not available.

#include "PageBase.h"

namespace platform::web {
class Label;
}

class FormPending : public HalvikPage {
public:
    explicit FormPending(TPageKind kind);

    platform::web::Label& lblPending;
};
