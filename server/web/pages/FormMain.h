#pragma once
// The sign-in page, the start page of every browser session. It checks the user name and
// password against Users.xml, fills the session's data module with the user's identity,
// settings and access rights, takes the user's entry in the client list and opens the first
// page the user may see. The third or a later failed attempt ends the session, whether its
// name has an account or not.
// Repeated failures from one address make the next attempt wait (SignInGuard).

#include "PasswordCheckPool.h"

#include "data/Dataset.h"
#include "web/Form.h"

#include <chrono>
#include <string>

class SignInGuard;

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
    // The check of the typed password against the located account, or against the dummy
    // hash when no account was found (`known` false); `counted` as SignInGuard names it.
    PasswordCheckPool::Verdict CheckPassword(SignInGuard& guard, const std::string& address,
                                             const std::string& counted, bool known);
    // Users.xml into cdsUsers; a file that cannot be read is told to the owner and ends the
    // session with a neutral text.
    void LoadUsers();
    // Shows `text` in the red box under the form.
    void ShowRefusal(const std::string& text);
    // Refuses an attempt unchecked: failures from `address` or of the name make it `wait`, or
    // (no wait) another attempt from the address is being checked.
    void HeldBack(SignInGuard& guard, const std::string& address, std::chrono::milliseconds wait);
    // A wrong password, or a name without an account (`known` false): shown and logged.
    void Failed(const std::string& name, bool known);
    // Signs the session in for the located account unless its address is at its cap.
    bool Admitted(SignInGuard& guard, const std::string& address);

    int FAttempts = 0;
};
