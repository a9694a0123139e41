#include "WapMain.h"

#include "web/Button.h"
#include "web/Edit.h"
#include "web/Label.h"

namespace web = platform::web;

TwapMain::TwapMain()
    : web::WapForm("wapMain"), IWLabelWAP3(Add<web::Label>("IWLabelWAP3")),
      IWEditWAP1(Add<web::Edit>("IWEditWAP1")), IWLabelWAP1(Add<web::Label>("IWLabelWAP1")),
      IWEditWAP2(Add<web::Edit>("IWEditWAP2")), IWLabelWAP2(Add<web::Label>("IWLabelWAP2")),
      IWButtonWAP1(Add<web::Button>("IWButtonWAP1")) {
    SetTitle("Halvik");
    IWLabelWAP3.SetCaption("Halvik");
    IWLabelWAP1.SetCaption("Username");
    IWLabelWAP2.SetCaption("Password");
    IWButtonWAP1.SetCaption("Login");
}
