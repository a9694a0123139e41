#pragma once
// One browser session: its forms in creation order and the active one, the data object the
// application keeps for it, and how it ends. The dispatcher holds RequestMutex() for the whole
// of a request, so the session's requests run one at a time and page code needs no lock.

#include "web/BrowserKind.h"
#include "web/Clock.h"
#include "web/Form.h"
#include "web/PageViews.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::web {

// The base of the application's per-session data object.
class SessionObject {
public:
    virtual ~SessionObject() = default;
};

class Session;

// How a sign-in fared against the caps of the session table.
enum class SignInAdmission {
    Admitted,     // the session is signed in
    AddressFull,  // the client's address holds as many signed-in sessions as it may
};

// The table a session lives in: closes sessions that were ended from outside their own
// requests, and admits sign-ins.
class SessionCloser {
public:
    virtual ~SessionCloser() = default;
    virtual void RequestClose(const std::string& id) = 0;
    // Signs `session` in for `account` when the table's caps allow it.
    virtual SignInAdmission AdmitSignIn(Session& session, const std::string& account);
};

struct SessionOrigin {
    std::string remoteAddress;
    bool https = false;
    BrowserKind browser = BrowserKind::Unsupported;
    std::string localAddress;  // the server's address the session's GET / came in on
};

// Sessions are owned through shared pointers (the registry's, and a request's while it runs), so
// code that finds one under another lock can keep it alive past that lock.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(std::string id, SessionOrigin origin, Clock::TimePoint now, SessionCloser& closer);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // A copy: the id changes when the user signs in, and other sessions' requests read it.
    std::string Id() const;
    // The address that made the session (its GET /).
    const std::string& RemoteAddress() const noexcept { return origin_.remoteAddress; }
    // The address the request being served came from, which may differ: a cookie travels.
    // What a request does in a client's name (a sign-in attempt) is charged to this one.
    const std::string& RequestAddress() const noexcept { return requestAddress_; }
    // For the framework, holding RequestMutex().
    void SetRequestAddress(std::string address) { requestAddress_ = std::move(address); }
    bool IsHttps() const noexcept { return origin_.https; }
    // The server's address the session was opened on: one its browser can reach (empty when
    // unknown).
    const std::string& LocalAddress() const noexcept { return origin_.localAddress; }
    BrowserKind Browser() const noexcept { return origin_.browser; }

    void SetData(std::unique_ptr<SessionObject> data) { data_ = std::move(data); }
    SessionObject* Data() const noexcept { return data_.get(); }
    template <class T>
    T* DataAs() const noexcept { return dynamic_cast<T*>(data_.get()); }

    // Forms. A new form joins the session's list; Show makes it the active page.
    Form& AddForm(std::unique_ptr<Form> form);
    template <class T, class... Args>
    T& CreateForm(Args&&... args) {
        return static_cast<T&>(AddForm(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    void Show(Form& form);
    // The form leaves the page stack at once and is freed when the current request ends.
    void Release(Form& form);
    Form* ActiveForm() const noexcept;
    // The live form whose recent render handed out `token` (another tab of the session may
    // show a page it has moved on from); null when none did.
    Form* FormHoldingToken(const std::string& token) const;
    // The live forms in creation order.
    std::vector<Form*> Forms() const;
    // The addresses the session's pages were shown under (history entries).
    PageViews& Views() noexcept { return views_; }
    // The first live form of class T, in creation order.
    template <class T>
    T* FindForm() const noexcept {
        for (const auto& form : forms_) {
            if (auto* match = dynamic_cast<T*>(form.get()); match && !IsReleased(*form))
                return match;
        }
        return nullptr;
    }
    // The session's one form of class T, created when there is none, and shown.
    template <class T, class... Args>
    T& ShowOnly(Args&&... args) {
        T* form = FindForm<T>();
        if (form == nullptr)
            form = &CreateForm<T>(std::forward<Args>(args)...);
        Show(*form);
        return *form;
    }

    // Ends the session; the browser is shown `message` (or the end-of-session page when it is
    // empty). Called for another session, the session is marked and closed outside the
    // caller's locks.
    void Terminate(std::string message = {});
    // Ends the session and sends the browser to `url`.
    void TerminateAndRedirect(std::string url);
    bool IsTerminated() const;
    std::string TerminationMessage() const;
    std::string RedirectUrl() const;

    // The user of `account` signs in, if the session table lets one more session of the
    // account and of this client's address in (a further session of the account ends the
    // account's least recently used one). A signed-in session is never ended to make room for
    // a newcomer (sessions that never signed in are, oldest first, when the server is full).
    SignInAdmission SignIn(const std::string& account) { return closer_.AdmitSignIn(*this, account); }
    bool IsSignedIn() const noexcept { return signedIn_; }
    // The account it signed in for; empty before.
    std::string Account() const;

    // For the session table: the session is signed in from now on.
    void MarkSignedIn(std::string account = {});

    // For the framework.
    std::mutex& RequestMutex() noexcept { return requestMutex_; }
    // Only the registry renames a session, under its own lock.
    void SetId(std::string id);
    void Touch(Clock::TimePoint now) noexcept { lastActivity_ = now.time_since_epoch().count(); }
    Clock::TimePoint LastActivity() const noexcept;
    void DestroyReleasedForms();
    // Frees the forms (newest first) and then the data object.
    void DestroyContents();

private:
    bool IsReleased(const Form& form) const noexcept;
    void MarkTerminated(std::string message, std::string redirect);

    mutable std::mutex idMutex_;
    std::string id_;
    SessionOrigin origin_;
    std::string requestAddress_ = origin_.remoteAddress;  // under requestMutex_
    SessionCloser& closer_;
    std::mutex requestMutex_;
    std::atomic<Clock::TimePoint::rep> lastActivity_;
    std::atomic<bool> signedIn_{false};
    std::string account_;  // under idMutex_

    std::unique_ptr<SessionObject> data_;
    std::vector<std::unique_ptr<Form>> forms_;
    std::vector<Form*> pageStack_;  // the active form last
    std::vector<Form*> released_;
    PageViews views_;

    mutable std::mutex endMutex_;
    bool terminated_ = false;
    std::string endMessage_;
    std::string redirectUrl_;
};

} // namespace platform::web
