#include "FormMain.h"

#include "AppLog.h"
#include "DataModule.h"
#include "Pages.h"
#include "PasswordHash.h"
#include "ServerController.h"
#include "ServerSettingsCache.h"
#include "UserProfile.h"

#include "files/PathNames.h"
#include "net/ClientAddress.h"
#include "web/Button.h"
#include "web/CurrentSession.h"
#include "web/Edit.h"
#include "web/Label.h"
#include "web/Region.h"
#include "web/Session.h"

namespace web = platform::web;

namespace {

const std::string kInvalidText = "Invalid Username or Password";
const std::string kBusyText = "The server is busy. Try again in a moment.";
// A visitor learns nothing of the server's files: the owner is told what is wrong.
const std::string kNoSignInText = "Signing in is not possible at the moment. Try again later.";
const std::string kAddressFullText =
    "Too many users are signed in from your address. Sign out elsewhere and try again.";

} // namespace

TFormMain::TFormMain()
    : web::Form("FormMain"), RegionLogin(Add<web::Region>("RegionLogin")),
      IWRegion1(RegionLogin.Add<web::Region>("IWRegion1")),
      IWLabel1(IWRegion1.Add<web::Label>("IWLabel1")),
      eUsername(IWRegion1.Add<web::Edit>("eUsername")),
      IWLabel2(IWRegion1.Add<web::Label>("IWLabel2")),
      ePassword(IWRegion1.Add<web::Edit>("ePassword")),
      bbSignIn(IWRegion1.Add<web::Button>("bbSignIn")), RegionP(Add<web::Region>("RegionP")),
      IWLabel3(RegionP.Add<web::Label>("IWLabel3")) {
    SetTitle(CurrentServerSettings()->Title);
    SetTemplateFile("login.htm");
    RegionLogin.SetBounds(0, 0, 327, 119);
    RegionLogin.SetBorderWidth(1);
    RegionLogin.SetBorderColor("maroon");
    IWRegion1.SetBounds(30, 15, 266, 88);
    IWRegion1.SetBorderWidth(1);
    IWRegion1.SetBorderColor("black");
    IWLabel1.SetCaption("Username");
    IWLabel1.SetBounds(8, 8, 70, 20);
    eUsername.SetBounds(76, 6, 185, 21);
    eUsername.SetMaxLength(50);
    SetActiveControl(eUsername);
    IWLabel2.SetCaption("Password");
    IWLabel2.SetBounds(8, 34, 70, 20);
    ePassword.SetBounds(76, 32, 185, 21);
    ePassword.SetPasswordPrompt(true);
    ePassword.SetMaxLength(50);
    bbSignIn.SetCaption("Sign In");
    web::Font bold;
    bold.bold = true;
    bbSignIn.SetFont(bold);
    bbSignIn.SetBounds(186, 58, 75, 25);
    bbSignIn.OnClick = [this](web::Component& sender) { bbSignInClick(sender); };
    bbSignIn.SetStaysOnWorkers(true);
    RegionP.SetBounds(0, 125, 327, 30);
    RegionP.SetBorderWidth(1);
    RegionP.SetBorderColor("maroon");
    RegionP.SetVisible(false);
    IWLabel3.SetCaption(kInvalidText);
    web::Font error;
    error.name = "Arial";
    error.bold = true;
    error.color = "red";
    IWLabel3.SetFont(error);
    IWLabel3.SetBounds(60, 5, 260, 20);

    LoadUsers();
}

void TFormMain::LoadUsers() {
    auto& controller = SessionData().Controller();
    const auto users = platform::files::ResolveNoCase(controller.Paths().UsersFile);
    if (!std::filesystem::exists(users))
        return;
    DataFileNotices& notices = controller.Shared().DamagedFiles;
    try {
        cdsUsers.LoadFromFile(users);
        notices.ReportReadable(users);
    } catch (const std::exception& error) {
        notices.ReportDamaged(users, error.what());
        web::CurrentSession()->Terminate(kNoSignInText);
    }
}

void TFormMain::ShowRefusal(const std::string& text) {
    IWLabel3.SetCaption(text);
    RegionP.SetVisible(true);
}

PasswordCheckPool::Verdict TFormMain::CheckPassword(SignInGuard& guard, const std::string& address,
                                                    const std::string& counted, bool known) {
    if (!known)
        return guard.Check(address, counted, ePassword.Text(), std::nullopt);
    const auto verdict =
        guard.Check(address, counted, ePassword.Text(), cdsUsers.FieldByName("userpassword").AsString());
    // An account that is not active is refused like a wrong password, and only after the same
    // check, so a disabled account cannot be told from a mistyped one.
    if (verdict == PasswordCheckPool::Verdict::Match && !cdsUsers.FieldByName("UserActive").AsBoolean())
        return PasswordCheckPool::Verdict::NoMatch;
    return verdict;
}

void TFormMain::HeldBack(SignInGuard& guard, const std::string& address, std::chrono::milliseconds wait) {
    if (wait.count() <= 0) {
        // Another session of this address is having its password checked right now.
        ShowRefusal(kBusyText);
        guard.LogRefusal(address, "another sign-in from this address is being checked");
        return;
    }
    ShowRefusal(TryAgainText(wait));
    guard.LogRefusal(address, "too many failed attempts");
}

void TFormMain::Failed(const std::string& name, bool known) {
    ShowRefusal(kInvalidText);
    LogMessage(name + (known ? " entered invalid password" : " entered invalid username"), "User");
    // A wrong password ends the session as an unknown name does, so that what the browser is
    // shown never tells which names have accounts.
    if (FAttempts >= 3)
        web::CurrentSession()->Terminate();
}

bool TFormMain::Admitted(SignInGuard& guard, const std::string& address) {
    // The account's id names it: Bob and bob are one account.
    const std::string account = std::to_string(cdsUsers.FieldByName("UserID").AsInteger());
    if (web::CurrentSession()->SignIn(account) == web::SignInAdmission::Admitted)
        return true;
    ShowRefusal(kAddressFullText);
    guard.LogRefusal(address, "too many sessions signed in from this address");
    return false;
}

void TFormMain::bbSignInClick(web::Component&) {
    ++FAttempts;
    const std::string name = eUsername.Text();
    SignInGuard& guard = SessionData().Controller().SignIns();
    // The attempt is charged to the address that sends it, not to the one that made the
    // session: a session id handed to someone else must not put him into another's back-off,
    // nor make its maker's address known to his account.
    const std::string address = platform::net::ToDottedIPv4(web::CurrentSession()->RequestAddress());
    const bool known = cdsUsers.Locate("username", name, {.caseInsensitive = true});
    const std::string counted = SignInGuard::CountedName(
        name, known ? std::optional<int>(cdsUsers.FieldByName("UserID").AsInteger()) : std::nullopt);
    auto turn = guard.Begin(address, counted);
    if (!turn.attempt) {
        HeldBack(guard, address, turn.wait);
        return;
    }
    const auto verdict = CheckPassword(guard, address, counted, known);
    if (verdict == PasswordCheckPool::Verdict::Busy) {
        turn.attempt->Unchecked();
        ShowRefusal(kBusyText);
        guard.LogRefusal(address, "too many sign-ins at once");
        return;
    }
    // Otherwise the attempt stays counted as failed, as it was while it was checked.
    if (!known || verdict != PasswordCheckPool::Verdict::Match) {
        Failed(name, known);
        return;
    }
    guard.Succeeded(*turn.attempt, address, counted);
    if (!Admitted(guard, address))
        return;
    LogMessage(name + " signed in", "User");

    TDataModule1& data = SessionData();
    const auto& paths = data.Controller().Paths();
    data.UserName = name;
    data.UserID = cdsUsers.FieldByName("UserID").AsInteger();
    data.UserPort = cdsUsers.FieldByName("Port").AsInteger();
    data.AppFolder = paths.AppPath;
    data.AudioListFile = paths.UsersPath + name + "/AudioPlayList.lst";
    data.VideoListFile = paths.UsersPath + name + "/VideoPlayList.lst";
    data.Settings = std::make_unique<TUserSettings>(name);
    data.Settings->LoadColorTheme();
    TUserSettings& s = *data.Settings;
    s.AudioAccess = cdsUsers.FieldByName("AudioAccess").AsBoolean();
    s.VideoAccess = cdsUsers.FieldByName("VideoAccess").AsBoolean();
    s.ImageAccess = cdsUsers.FieldByName("ImageAccess").AsBoolean();
    s.TVAccess = cdsUsers.FieldByName("TVAccess").AsBoolean();
    s.CameraAccess = cdsUsers.FieldByName("CameraAccess").AsBoolean();
    s.DVDAccess = cdsUsers.FieldByName("DVDAccess").AsBoolean();
    s.DesktopAccess = cdsUsers.FieldByName("DesktopAccess").AsBoolean();
    s.AdminAccess = cdsUsers.FieldByName("AdminAccess").AsBoolean();
    s.DocAccess = cdsUsers.FieldByName("DocAccess").AsBoolean();
    s.FProfile = std::make_unique<TUserProfile>(name, cdsUsers);
    IWButton1Click();

    OpenPage(LandingPage(s));
    web::CurrentSession()->Release(*this);
}

void TFormMain::IWButton1Click() {
    SessionData().TakeClient();
}
