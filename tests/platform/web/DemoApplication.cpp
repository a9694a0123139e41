/*
 * Implements the demo application the web tests run against. The controller builds one shared
 * five-row people table, gives each new session a DemoSessionData holding its own clone of it, and
 * writes every session opened and closed into a log. The log, the live session set, the refused
 * addresses and the last render thread are all kept under mutex_. The hold pair is separate:
 * WaitForRelease blocks a handler until Release is called, and MayServeFile notes any file request
 * that arrives meanwhile. The sign-in, second and WAP forms are built here as well, and the
 * sign-in form moves a session on to the work form.
 */
#include "DemoApplication.h"

#include "web/CurrentSession.h"

#include <stdexcept>

namespace demo {

using namespace platform::web;

namespace {

// Dereferences both the current session and its data without a check, so it is only called from
// handlers running inside a session whose data OnNewSession set.
DemoSessionData& Data() {
    return *CurrentSession()->DataAs<DemoSessionData>();
}

} // namespace

// ---- controller

DemoController::DemoController() {
    using platform::data::FieldDef;
    // Row_ID is auto-increment, so Post numbers the rows 1 to 5 in the order below; the tests rely
    // on Ann being 1 and Bob 2.
    people.CreateDataSet({FieldDef::AutoIncrement("Row_ID"), FieldDef::String("Name", 30),
                          FieldDef::String("City", 30)});
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Ann", "Oslo"}, {"Bob <b>", "Rome"}, {"Cid", "Paris"}, {"Dot", "Oslo"}, {"Eve", "Rome"}};
    for (const auto& [name, city] : rows) {
        people.Append();
        people.FieldByName("Name").SetString(name);
        people.FieldByName("City").SetString(city);
        people.Post();
    }
}

void DemoController::Record(std::string line) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(line));
}

void DemoController::NoteRenderThread(std::string name) {
    std::lock_guard lock(mutex_);
    lastRenderThread_ = std::move(name);
}

std::string DemoController::LastRenderThread() const {
    std::lock_guard lock(mutex_);
    return lastRenderThread_;
}

void DemoController::OnNewSession(Session& session) {
    auto data = std::make_unique<DemoSessionData>();
    data->controller = this;
    // Clone gives each session a cursor of its own over the table. The tests show that edits
    // posted through one session reach the shared table, while a sort stays in that session.
    data->people = people.Clone();
    session.SetData(std::move(data));
    Record("new " + session.RemoteAddress());
    // The session goes into live_ even when its address is refused, and Terminate is called only
    // after the lock has been released.
    bool refused;
    {
        std::lock_guard lock(mutex_);
        refused = refused_.count(session.RemoteAddress()) != 0;
        live_.insert(&session);
    }
    if (refused)
        session.Terminate("Access denied for " + session.RemoteAddress());
}

void DemoController::OnCloseSession(Session& session) {
    // Once cleared, closeSawCurrent is never set back to true, so a single close without the
    // closing session current, or without its data, shows for the rest of the run.
    if (CurrentSession() != &session || session.DataAs<DemoSessionData>() == nullptr)
        closeSawCurrent = false;
    {
        std::lock_guard lock(mutex_);
        live_.erase(&session);
    }
    Record("close " + session.Id());
}

std::unique_ptr<Form> DemoController::CreateStartForm(Session&) {
    return std::make_unique<DemoSignInForm>();
}

std::unique_ptr<Form> DemoController::CreateWapStartForm(Session&) {
    return std::make_unique<DemoWapForm>();
}

// Returns the denial text for an address added by Refuse, or nullopt when the request may be
// served.
std::optional<std::string> DemoController::RefuseRequest(const std::string& remoteAddress) {
    std::lock_guard lock(mutex_);
    if (refused_.count(remoteAddress) != 0)
        return "Access denied for " + remoteAddress;
    return std::nullopt;
}

void DemoController::WaitForRelease() {
    std::unique_lock lock(holdMutex_);
    holding = true;
    // The wait ends after at most 10 seconds even if Release is never called. released_ stays true
    // after Release, so any later wait returns at once; holding is true only during the wait.
    holdWake_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
    holding = false;
}

void DemoController::Release() {
    std::lock_guard lock(holdMutex_);
    released_ = true;
    holdWake_.notify_all();
}

bool DemoController::MayServeFile(const std::string& relativeName, Session* session) {
    // A file request that comes in while its session's handler is inside an event marks
    // overlapped.
    if (session != nullptr && session->DataAs<DemoSessionData>() != nullptr &&
        session->DataAs<DemoSessionData>()->inEvent)
        overlapped = true;
    // Generated files ("$...") only for a live session.
    return relativeName.empty() || relativeName[0] != '$' || session != nullptr;
}

void DemoController::Refuse(const std::string& address) {
    std::lock_guard lock(mutex_);
    refused_.insert(address);
}

std::vector<std::string> DemoController::Log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

// Runs Terminate on every other live session while holding mutex_; the calling session is skipped.
void DemoController::EndOtherSessions(Session& self) {
    std::lock_guard lock(mutex_);
    for (Session* other : live_) {
        if (other != &self)
            other->Terminate("session terminated");
    }
}

// ---- sign-in form

DemoSignInForm::DemoSignInForm(std::string name) : Form(std::move(name)) {
    SetTitle("Demo sign-in");
    auto& region = Add<Region>("RegionLogin");
    region.SetBounds(10, 10, 320, 140);
    region.SetBorderWidth(1);
    auto& userLabel = region.Add<Label>("IWLabel1");
    userLabel.SetCaption("Username");
    userLabel.SetBounds(8, 8, 80, 20);
    eUsername = &region.Add<Edit>("eUsername");
    eUsername->SetBounds(100, 8, 185, 21);
    auto& passwordLabel = region.Add<Label>("IWLabel2");
    passwordLabel.SetCaption("Password");
    passwordLabel.SetBounds(8, 40, 80, 20);
    ePassword = &region.Add<Edit>("ePassword");
    ePassword->SetPasswordPrompt(true);
    ePassword->SetBounds(100, 40, 185, 21);
    auto& signIn = region.Add<Button>("bbSignIn");
    signIn.SetCaption("Sign In");
    signIn.SetBounds(100, 80, 75, 25);
    signIn.OnClick = [this](Component&) { bbSignInClick(); };

    RegionError = &Add<Region>("RegionError");
    // The error region starts hidden and is shown only after a wrong password; nothing here hides
    // it again.
    RegionError->SetVisible(false);
    RegionError->SetBounds(10, 160, 320, 30);
    RegionError->Add<Label>("IWLabel3").SetCaption("Invalid Username or Password");

    auto& broken = Add<Button>("bbThrow");
    broken.SetCaption("Fail");
    broken.SetBounds(10, 200, 75, 25);
    broken.OnClick = [](Component&) {
        // The message holds markup and both kinds of quote.
        throw std::runtime_error("Broken <handler> \"quoted\" 'text'");
    };
}

void DemoSignInForm::bbSignInClick() {
    // Only the password is checked, so any user name signs in.
    if (ePassword->Text() != "secret") {
        RegionError->SetVisible(true);
        return;
    }
    Data().userName = eUsername->Text();
    Session& session = *CurrentSession();
    // Release(*this) comes last, after the user name has been read from this form's edit.
    session.SignIn({});
    session.ShowOnly<DemoWorkForm>();
    session.Release(*this);
}

// ---- second form

DemoSecondForm::DemoSecondForm(std::string name) : Form(std::move(name)) {
    SetTitle("Demo second");
    SetTemplateFile("second.htm");
    auto& label = Add<Label>("lblSecond");
    label.SetCaption("Second page <ok>");
    auto& back = Add<Button>("btnBack");
    back.SetCaption("Back");
    back.OnClick = [this](Component&) {
        Session& session = *CurrentSession();
        // Back shows the work form already held by the session rather than creating a new one.
        session.Show(*session.FindForm<DemoWorkForm>());
        session.Release(*this);
    };
    // This label has no placeholder in the template.
    Add<Label>("lblUnplaced").SetCaption("not in the template");
}

// ---- WAP form

DemoWapForm::DemoWapForm(std::string name) : WapForm(std::move(name)) {
    SetTitle("Demo $WAP");
    Add<Label>("IWLabelWAP3").SetCaption("Demo & co");
    Add<Edit>("IWEditWAP1").SetText("name$1");
    Add<Label>("IWLabelWAP1").SetCaption("Username");
    Add<Edit>("IWEditWAP2");
    Add<Label>("IWLabelWAP2").SetCaption("Password");
    Add<Button>("IWButtonWAP1").SetCaption("Login");
}

} // namespace demo
