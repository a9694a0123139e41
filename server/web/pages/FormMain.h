#pragma once
// The sign-in page, the start page of every browser session. It checks the user name and
// password against Users.xml, fills the session's data module with the user's identity,
// settings and access rights, takes the user's entry in the client list and opens the first
// page the user may see. After the third attempt that names an unknown user the session ends.

#include "data/Dataset.h"
#include "web/Form.h"

namespace platform::web {
class Button;
class Edit;
class Label;
class Region;
}

class TFormMain : public platform::web::Form {
public:
    // IWAppFormCreate: the title from Server.xml and the user table from Users.xml.
    TFormMain();

    platform::web::Region& RegionLogin;
    platform::web::Region& IWRegion1;
    platform::web::Label& IWLabel1;
    platform::web::Edit& eUsername;
    platform::web::Label& IWLabel2;
    platform::web::Edit& ePassword;
    platform::web::Button& bbSignIn;
    platform::web::Region& RegionP;
    platform::web::Label& IWLabel3;
    platform::data::Dataset cdsUsers;

    void bbSignInClick(platform::web::Component& sender);

private:
    // Takes the user's client list entry and hands it the entry's personal stream.
    void IWButton1Click();
    bool PasswordAccepted();

    int FAttempts = 0;
};
