#pragma once
// A small application on the web framework for the tests: a sign-in form, a form holding one
// of every component, a second form, a WAP form, and a controller that records its hooks.

#include "web/Button.h"
#include "web/DBControls.h"
#include "web/DBGrid.h"
#include "web/DBNavigator.h"
#include "web/Edit.h"
#include "web/Grid.h"
#include "web/Image.h"
#include "web/Label.h"
#include "web/ListControls.h"
#include "web/Menu.h"
#include "web/Region.h"
#include "web/Session.h"
#include "web/Timer.h"
#include "web/TreeView.h"
#include "web/UrlLink.h"
#include "web/WapForm.h"
#include "web/WebController.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace demo {

namespace web = platform::web;

class DemoController;

class DemoSessionData : public web::SessionObject {
public:
    DemoController* controller = nullptr;
    std::string userName;
    platform::data::Dataset people;  // this session's cursor over the shared table
    int timerTicks = 0;
    bool inEvent = false;  // set while btnHold's handler runs
};

class DemoController : public web::WebController {
public:
    DemoController();
    void OnNewSession(web::Session& session) override;
    void OnCloseSession(web::Session& session) override;
    std::unique_ptr<web::Form> CreateStartForm(web::Session& session) override;
    std::unique_ptr<web::Form> CreateWapStartForm(web::Session& session) override;
    std::optional<std::string> RefuseRequest(const std::string& remoteAddress) override;
    bool MayServeFile(const std::string& relativeName, web::Session* session) override;

    void Refuse(const std::string& address);
    std::vector<std::string> Log() const;
    // Ends every other live session with "session terminated" (an administrator's disconnect).
    void EndOtherSessions(web::Session& self);

    // Whether the close hook found the closing session current.
    bool closeSawCurrent = true;
    // btnHold's handler waits for Release(); a file request seeing it running sets overlapped.
    void WaitForRelease();
    void Release();
    std::atomic<bool> holding{false};
    std::atomic<bool> overlapped{false};
    // The work page's renders: the thread of the latest, and whether they sleep a little.
    void NoteRenderThread(std::string name);
    std::string LastRenderThread() const;
    std::atomic<bool> slowRenders{false};
    // The next render of the work page ends every other session, as btnEndOthers does.
    std::atomic<bool> endOthersOnRender{false};
    // The table every session's grid shows (Row_ID, Name, City).
    platform::data::Dataset people;

private:
    void Record(std::string line);

    std::mutex holdMutex_;
    std::condition_variable holdWake_;
    bool released_ = false;

    mutable std::mutex mutex_;
    std::string lastRenderThread_;
    std::vector<std::string> log_;
    std::set<std::string> refused_;
    std::set<web::Session*> live_;
};

// The start page: user name and password ("secret" signs in).
class DemoSignInForm : public web::Form {
public:
    explicit DemoSignInForm(std::string name = "DemoSignInForm");

    web::Edit* eUsername;
    web::Edit* ePassword;
    web::Region* RegionError;

private:
    void bbSignInClick();
};

// One of every component; btnApply writes what the components hold into lblResult.
class DemoWorkForm : public web::Form {
public:
    explicit DemoWorkForm(std::string name = "DemoWorkForm");

    web::Label* lblWelcome;
    web::Label* lblResult;
    web::Edit* eText;
    web::Memo* mNotes;
    web::CheckBox* ckFlag;
    web::CheckBox* ckQuiet;
    web::ComboBox* cbChoice;
    web::ListBox* lbList;
    web::Grid* gridPeople;
    web::TreeView* tvTree;
    web::Menu* menuMain;
    web::DBGrid* dbgPeople;
    web::DBNavigator* navPeople;

    void OnRender() override;

private:
    void Show(const std::string& text) { lblResult->SetCaption(text); }
    void BuildInputs(web::Region& region);
    void BuildNavigation();
    void BuildEnding();
    void BuildData();
};

class DemoSecondForm : public web::Form {
public:
    explicit DemoSecondForm(std::string name = "DemoSecondForm");
};

class DemoWapForm : public web::WapForm {
public:
    explicit DemoWapForm(std::string name = "DemoWapForm");
};

} // namespace demo
