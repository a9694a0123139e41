#pragma once
// The start page of WAP phones: a sign-in form with nothing behind it. Its button posts the
// form back and the same form is shown again; no WAP user signs in.

#include "web/WapForm.h"

namespace platform::web {
class Button;
class Edit;
class Label;
}

class TwapMain : public platform::web::WapForm {
public:
    TwapMain();

    platform::web::Label& IWLabelWAP3;
    platform::web::Edit& IWEditWAP1;
    platform::web::Label& IWLabelWAP1;
    platform::web::Edit& IWEditWAP2;
    platform::web::Label& IWLabelWAP2;
    platform::web::Button& IWButtonWAP1;
};
