#pragma once
// Routes each request: GET / shows the current page of the session its cookie names (a second
// tab, a bookmark) or else starts a session (the only way to get one), POST / is a postback of
// the session named by the cookie, /files/ serves the Files folder. Every request but a GET /
// that starts a session passes the application's refusal check first.
// A postback is answered with a redirect to an address of its own (post/redirect/get): GET
// /?v=VIEW shows that view's page again and makes it the session's page, so Back, Forward and
// Reload load pages and never post twice. WAP decks are answered in place.

#include "files/NoCaseFolderIndex.h"
#include "web/FileCaching.h"
#include "web/QuickEvents.h"
#include "web/SessionRegistry.h"
#include "web/WebController.h"
#include "web/WebRequest.h"

#include <filesystem>

namespace platform::web {

struct WebFolders {
    std::filesystem::path files;      // served under /files/
    std::filesystem::path templates;  // page templates
};

inline constexpr const char* kSessionCookie = "sid";

class Dispatcher {
public:
    Dispatcher(WebController& controller, SessionRegistry& sessions, WebFolders folders);

    WebResponse Handle(const WebRequest& request);
    // What needs no session, answered on the calling thread (a listener's I/O thread) without
    // waiting on any session's lock: a file under /files/ that the application gives to
    // anyone, or the refusal or miss of a file request. nullopt when the request needs a
    // session (a page, a postback, a file only a session may have): then Handle, on a worker.
    std::optional<WebResponse> HandleWithoutSession(const WebRequest& request);
    // A postback answered on the calling thread (a listener's I/O thread), without waiting:
    // when its session is free at once and its event kind has shown itself quick. nullopt
    // when it must go to Handle on a worker.
    std::optional<WebResponse> TryQuickPostback(const WebRequest& request);
    // A page shown again (GET / of a live session, the redirect after a post among them)
    // answered on the calling thread, without waiting: when its session is free at once and
    // renders of the page it shows have shown themselves quick. nullopt when it must go to
    // Handle on a worker.
    std::optional<WebResponse> TryQuickView(const WebRequest& request);
    // Sessions whose close was asked for from elsewhere wait for a worker to close them.
    bool HasPendingCloses() const { return sessions_.HasPendingCloses(); }
    void ClosePending() { sessions_.ClosePending(); }
    // The application's refusal of a client address, asked when its connection is accepted.
    std::optional<std::string> RefusalFor(const std::string& remoteAddress) {
        return controller_.RefuseRequest(remoteAddress);
    }

private:
    WebResponse ShowOrStartSession(const WebRequest& request);
    // The page of the live session the cookie names; nullopt when it names none.
    // The live session the request's cookie names, unless its address is refused.
    std::shared_ptr<Session> CookieSession(const WebRequest& request);
    std::optional<WebResponse> ShowCurrentPage(const WebRequest& request);
    // Under the session's lock: the view the request names shown, or nullopt when the session
    // was idle too long (it is closed then).
    std::optional<WebResponse> ShowView(const std::shared_ptr<Session>& session, const WebRequest& request);
    WebResponse StartSession(const WebRequest& request);
    WebResponse Postback(const WebRequest& request);
    // Under the session's lock, the session live and not idle: the post applied, its event
    // run, and the answer.
    WebResponse RunPostback(const std::shared_ptr<Session>& session, const WebRequest& request);
    WebResponse ServeFile(const WebRequest& request);
    // Who may have the file `relativeName`: anyone, the requester's live session (checked under
    // its lock, still named `sessionId`), or, nullopt, not this requester.
    std::optional<FileAudience> AudienceOf(const std::string& relativeName, const std::shared_ptr<Session>& session,
                                           const std::string& sessionId);
    static bool IsFileRequest(const WebRequest& request);

    // Under the session's lock: the response to a request of `session` once its work is done
    // (the ending when it was terminated, else its active page).
    WebResponse Conclude(const std::shared_ptr<Session>& session, const std::string& alert);
    // Under the session's lock, its post applied: a redirect to a new view of its active page
    // (whose first showing carries `alert`), or the ending when the session ended.
    WebResponse AnswerPost(const std::shared_ptr<Session>& session, const std::string& alert);
    WebResponse RenderActive(Session& session, const std::string& alert);

    WebController& controller_;
    SessionRegistry& sessions_;
    WebFolders folders_;
    // The entries of the files folder and its subfolders, for names asked in another case.
    platform::files::NoCaseFolderIndex fileNames_;
    QuickEvents quickEvents_;
    // The renders of pages shown again, by their form's name.
    QuickEvents quickViews_;
};

// The built-in pages.
WebResponse MessagePage(int status, const std::string& title, const std::string& text);
// "303 See Other" to `url`.
WebResponse SeeOther(const std::string& url);
WebResponse EndingResponse(const SessionEnding& ending);
WebResponse ExpiredPage();

} // namespace platform::web
