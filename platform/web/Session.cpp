/*
 * Keeps one session's state. The id and account sit under idMutex_, the last activity is an atomic
 * tick count, and the end state sits under endMutex_. Forms are owned only by forms_. pageStack_
 * and released_ hold raw pointers into forms_, so a form is taken off both lists before it is
 * freed. A released form stays owned until DestroyReleasedForms frees it, and DestroyContents
 * frees every form, newest first, before the data object. A session is ended once, and from
 * outside its own request the closer is asked to close it.
 */
#include "web/Session.h"

#include "web/CurrentSession.h"

#include <algorithm>

namespace platform::web {

Session::Session(std::string id, SessionOrigin origin, Clock::TimePoint now, SessionCloser& closer)
    : id_(std::move(id)), origin_(std::move(origin)), closer_(closer),
      lastActivity_(now.time_since_epoch().count()) {}

Session::~Session() {
    DestroyContents();
}

// The base admits every sign-in with no caps and only marks the session; SessionRegistry overrides
// it with its per-account and per-address counts.
SignInAdmission SessionCloser::AdmitSignIn(Session& session, const std::string& account) {
    session.MarkSignedIn(account);
    return SignInAdmission::Admitted;
}

std::string Session::Id() const {
    std::lock_guard lock(idMutex_);
    return id_;
}

void Session::SetId(std::string id) {
    std::lock_guard lock(idMutex_);
    id_ = std::move(id);
}

std::string Session::Account() const {
    std::lock_guard lock(idMutex_);
    return account_;
}

void Session::MarkSignedIn(std::string account) {
    {
        std::lock_guard lock(idMutex_);
        account_ = std::move(account);
    }
    // Set after the account is stored, so a reader that sees the session signed in finds its
    // account already in place.
    signedIn_ = true;
}

Clock::TimePoint Session::LastActivity() const noexcept {
    // The tick count is stored raw so it can be atomic; this rebuilds the time point from it.
    return Clock::TimePoint(Clock::TimePoint::duration(lastActivity_.load()));
}

Form& Session::AddForm(std::unique_ptr<Form> form) {
    forms_.push_back(std::move(form));
    return *forms_.back();
}

void Session::Show(Form& form) {
    // Erasing first keeps each form on the stack at most once and lifts an existing one to the
    // top; taking it off released_ keeps it from being freed at the end of the request.
    pageStack_.erase(std::remove(pageStack_.begin(), pageStack_.end(), &form), pageStack_.end());
    released_.erase(std::remove(released_.begin(), released_.end(), &form), released_.end());
    pageStack_.push_back(&form);
}

void Session::Release(Form& form) {
    pageStack_.erase(std::remove(pageStack_.begin(), pageStack_.end(), &form), pageStack_.end());
    if (!IsReleased(form))
        released_.push_back(&form);
}

bool Session::IsReleased(const Form& form) const noexcept {
    return std::find(released_.begin(), released_.end(), &form) != released_.end();
}

Form* Session::ActiveForm() const noexcept {
    return pageStack_.empty() ? nullptr : pageStack_.back();
}

Form* Session::FormHoldingToken(const std::string& token) const {
    for (const auto& form : forms_) {
        // Released forms keep their tokens until they are freed, so they are skipped here.
        if (!IsReleased(*form) && form->HoldsToken(token))
            return form.get();
    }
    return nullptr;
}

std::vector<Form*> Session::Forms() const {
    std::vector<Form*> live;
    for (const auto& form : forms_) {
        if (!IsReleased(*form))
            live.push_back(form.get());
    }
    return live;
}

void Session::DestroyReleasedForms() {
    // A released form's destructor may release or create others; free in rounds.
    while (!released_.empty()) {
        std::vector<Form*> batch;
        // The swap empties released_, so forms released by destructors in this round are gathered
        // for the next round.
        batch.swap(released_);
        for (Form* form : batch) {
            auto it = std::find_if(forms_.begin(), forms_.end(),
                                   [&](const auto& owned) { return owned.get() == form; });
            // A released pointer whose form is no longer in forms_ is passed over.
            if (it == forms_.end())
                continue;
            std::unique_ptr<Form> doomed = std::move(*it);
            // The form leaves forms_ and the views before its destructor runs, so code it calls no
            // longer finds it among the session's forms.
            forms_.erase(it);
            views_.Forget(*doomed);
            doomed.reset();
        }
    }
}

void Session::DestroyContents() {
    // The pointer lists are cleared first so that none points at a freed form.
    pageStack_.clear();
    released_.clear();
    while (!forms_.empty()) {
        // A loop rather than clear(), so forms created by a destructor are freed too.
        std::unique_ptr<Form> doomed = std::move(forms_.back());
        forms_.pop_back();
        views_.Forget(*doomed);
        doomed.reset();
    }
    data_.reset();
}

void Session::MarkTerminated(std::string message, std::string redirect) {
    {
        std::lock_guard lock(endMutex_);
        // Only the first end counts: a later Terminate keeps the first message and asks for no
        // second close.
        if (terminated_)
            return;
        terminated_ = true;
        endMessage_ = std::move(message);
        redirectUrl_ = std::move(redirect);
    }
    // The session's own request closes it when it finishes; anyone else asks the closer.
    if (CurrentSession() != this)
        closer_.RequestClose(Id());
}

void Session::Terminate(std::string message) {
    MarkTerminated(std::move(message), {});
}

void Session::TerminateAndRedirect(std::string url) {
    MarkTerminated({}, std::move(url));
}

bool Session::IsTerminated() const {
    std::lock_guard lock(endMutex_);
    return terminated_;
}

std::string Session::TerminationMessage() const {
    std::lock_guard lock(endMutex_);
    return endMessage_;
}

std::string Session::RedirectUrl() const {
    std::lock_guard lock(endMutex_);
    return redirectUrl_;
}

} // namespace platform::web
