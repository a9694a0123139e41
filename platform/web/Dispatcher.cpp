#include "web/Dispatcher.h"

#include "web/CurrentSession.h"
#include "web/FileCaching.h"
#include "web/HtmlEscape.h"
#include "web/StaticFiles.h"

#include <ctime>

namespace platform::web {

std::string CookieValue(const std::string& header, const std::string& name) {
    const std::string_view all = header;
    std::size_t start = 0;
    while (start < all.size()) {
        auto end = all.find(';', start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view item = all.substr(start, end - start);
        start = end + 1;
        const auto first = item.find_first_not_of(' ');
        if (first == std::string_view::npos)
            continue;
        item.remove_prefix(first);
        if (item.size() > name.size() && item.compare(0, name.size(), name) == 0 && item[name.size()] == '=')
            return std::string(item.substr(name.size() + 1));
    }
    return {};
}

WebResponse MessagePage(int status, const std::string& title, const std::string& text) {
    WebResponse response;
    response.status = status;
    response.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                    EscapeHtml(title) + "</title></head><body><p>" + EscapeHtml(text) +
                    "</p></body></html>";
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

WebResponse SeeOther(const std::string& url) {
    WebResponse response;
    response.status = 303;
    response.headers.emplace_back("Location", url);
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

WebResponse EndingResponse(const SessionEnding& ending) {
    if (!ending.redirectUrl.empty())
        return SeeOther(ending.redirectUrl);
    if (!ending.message.empty())
        return MessagePage(200, "Session ended", ending.message);
    return MessagePage(200, "Session ended", "This session has ended.");
}

WebResponse ExpiredPage() {
    WebResponse response = MessagePage(200, "Session expired",
                                       "Your session has expired or is not known to the server.");
    response.body.insert(response.body.find("</body>"),
                         "<p><a href=\"/\">Start a new session</a></p>");
    return response;
}

namespace {

void SetSessionCookie(WebResponse& response, const std::string& id, bool https) {
    // Lax: a link from another site, which a Strict cookie would not follow, still reaches the
    // session's page, while a post from another site comes without the cookie and does nothing.
    std::string cookie = std::string(kSessionCookie) + "=" + id + "; Path=/; HttpOnly; SameSite=Lax";
    if (https)
        cookie += "; Secure";
    response.headers.emplace_back("Set-Cookie", cookie);
}

WebResponse NoIcon() {
    WebResponse response;
    response.status = 204;
    // Asked for on every page otherwise.
    response.headers.emplace_back("Cache-Control", kSharedFileCaching);
    return response;
}

WebResponse NoSuchFile() {
    return MessagePage(404, "Not found", "The requested file does not exist.");
}

WebResponse NotAvailable() {
    return MessagePage(403, "Access denied", "This file is not available.");
}

// A file changed this recently may change again within the same tick of the file system's
// clock, keeping its stamp: its answer is made anew each time.
constexpr std::time_t kSettledSeconds = 2;

WebResponse FileResponse(StaticFile& file, const WebRequest& request, FileAudience audience) {
    WebResponse response;
    const std::time_t now = std::time(nullptr);
    const FileValidators validators = ValidatorsOf(file, now);
    AddCachingHeaders(response, validators, audience);
    if (IsNotModified(request, validators)) {
        response.status = 304;
        return response;
    }
    response.file = std::move(file.file);
    response.fileSize = file.size;
    response.contentType = ContentTypeFor(file.path);
    response.sameForEveryone = audience == FileAudience::Anyone && file.modified.tv_sec + kSettledSeconds < now;
    return response;
}

// The kind of event a post fires: its page and the component that fired it.
std::string EventKind(const Form& form, const std::string& event) { return form.Name() + '\n' + event; }

// The event a post names, if any.
const std::string* PostedEvent(const WebRequest& request) {
    const auto event = request.fields.find(kEventField);
    return event == request.fields.end() ? nullptr : &event->second;
}

// The page a post comes from: the form whose recent render handed out the posted token (the
// session may have moved on in another tab since), else the active page, which a stale post
// shows again.
Form* PostedForm(const Session& session, const WebRequest& request) {
    const auto token = request.fields.find(kTokenField);
    Form* form = token == request.fields.end() ? nullptr : session.FormHoldingToken(token->second);
    return form != nullptr ? form : session.ActiveForm();
}

// Under the session's lock: does the session still bear the id the request found it by? A
// sign-in renews it, and a request that waited for the lock meanwhile holds the old one.
bool StillNamed(const Session& session, const WebRequest& request) {
    return session.Id() == CookieValue(request.cookie, kSessionCookie);
}

// The argument a post gives its event (a menu's item, a grid's row); empty when none.
std::string PostedArgument(const WebRequest& request) {
    const auto argument = request.fields.find(kArgumentField);
    return argument == request.fields.end() ? std::string() : argument->second;
}

} // namespace

Dispatcher::Dispatcher(WebController& controller, SessionRegistry& sessions, WebFolders folders)
    : controller_(controller), sessions_(sessions), folders_(std::move(folders)) {}

WebResponse Dispatcher::Handle(const WebRequest& request) {
    const bool isRoot = request.path == "/";
    if (isRoot && request.method == "GET")
        return ShowOrStartSession(request);
    if (auto refusal = controller_.RefuseRequest(request.remoteAddress))
        return MessagePage(403, "Access denied", *refusal);
    if (isRoot && request.method == "POST") {
        WebResponse response = Postback(request);
        sessions_.ClosePending();
        return response;
    }
    if (IsFileRequest(request))
        return ServeFile(request);
    // Browsers ask for it on every page; the pages have no icon, and a 404 would be logged.
    if (request.path == "/favicon.ico" && (request.method == "GET" || request.method == "HEAD"))
        return NoIcon();
    return MessagePage(404, "Not found", "The requested address does not exist.");
}

bool Dispatcher::IsFileRequest(const WebRequest& request) {
    return IsFilesPath(request.path) && (request.method == "GET" || request.method == "HEAD");
}

std::optional<WebResponse> Dispatcher::HandleWithoutSession(const WebRequest& request) {
    if (!IsFileRequest(request))
        return std::nullopt;
    if (auto refusal = controller_.RefuseRequest(request.remoteAddress))
        return MessagePage(403, "Access denied", *refusal);
    const auto name = RequestedFileName(request.path);
    if (!name)
        return NoSuchFile();
    // A file anyone may have is the same for every requester, so no session is looked up. The
    // name asked for decides before the file is looked for (see ServeFile).
    if (!controller_.MayServeFile(*name, nullptr))
        return std::nullopt;
    auto file = OpenStaticFileNamed(folders_.files, *name, fileNames_);
    if (!file)
        return NoSuchFile();
    if (file->relativeName != *name && !controller_.MayServeFile(file->relativeName, nullptr))
        return std::nullopt;
    return FileResponse(*file, request, FileAudience::Anyone);
}

WebResponse Dispatcher::ShowOrStartSession(const WebRequest& request) {
    if (auto page = ShowCurrentPage(request))
        return std::move(*page);
    return StartSession(request);
}

std::shared_ptr<Session> Dispatcher::CookieSession(const WebRequest& request) {
    const std::string id = CookieValue(request.cookie, kSessionCookie);
    // A refused address goes to the new-session handler, which records it and shows the refusal.
    if (id.empty() || controller_.RefuseRequest(request.remoteAddress))
        return nullptr;
    return sessions_.FindLive(id);
}

std::optional<WebResponse> Dispatcher::ShowCurrentPage(const WebRequest& request) {
    const auto session = CookieSession(request);
    if (!session)
        return std::nullopt;
    std::optional<WebResponse> response;
    {
        std::lock_guard lock(session->RequestMutex());
        // Renewed at sign-in while this request waited: the old id starts a session of its own.
        if (!StillNamed(*session, request))
            return std::nullopt;
        response = ShowView(session, request);
    }
    sessions_.ClosePending();
    return response;
}

std::optional<WebResponse> Dispatcher::TryQuickView(const WebRequest& request) {
    if (request.method != "GET" || request.path != "/")
        return std::nullopt;
    const auto session = CookieSession(request);
    if (!session)
        return std::nullopt;
    std::unique_lock lock(session->RequestMutex(), std::try_to_lock);
    if (!lock.owns_lock() || !StillNamed(*session, request) || session->IsTerminated() ||
        sessions_.IsIdleExpired(*session))
        return std::nullopt;
    const Form* shown = session->Views().FormOf(ViewInQuery(request.query));
    const Form* form = shown != nullptr ? shown : session->ActiveForm();
    if (form == nullptr || !quickViews_.IsQuick(form->Name()))
        return std::nullopt;
    return ShowView(session, request);
}

std::optional<WebResponse> Dispatcher::ShowView(const std::shared_ptr<Session>& session, const WebRequest& request) {
    CurrentSessionScope current(session.get());
    // Showing a page is no activity: anyone holding the cookie could keep a session alive.
    if (sessions_.IsIdleExpired(*session)) {
        sessions_.Close(session, false);
        return std::nullopt;
    }
    // The view the address names becomes the session's page again (history, a reload), as
    // its first showing showed it where that is still there; one it no longer knows shows
    // the current page.
    const std::string name = ViewInQuery(request.query);
    PageViews::Shown view = session->Views().Take(name);
    if (view.form != nullptr && !session->IsTerminated()) {
        session->Show(*view.form);
        if (view.shown)
            view.form->ReturnToRender(*view.shown);
    }
    const EventMeter meter;
    const Form* rendered = session->IsTerminated() ? nullptr : session->ActiveForm();
    std::optional<std::string> kind;
    if (rendered != nullptr)
        kind = rendered->Name();
    WebResponse response = Conclude(session, view.alert);
    if (view.form != nullptr && !view.shown && session->ActiveForm() == view.form)
        session->Views().Remember(name, view.form->NewestMeanings());
    // A render that ended its session stays with the workers.
    if (kind && (session->IsTerminated() || session->ActiveForm() == nullptr))
        quickViews_.Exclude(*kind);
    else if (kind)
        quickViews_.Record(*kind, meter.Quick(QuickEvents::kCpuLimit));
    return response;
}

WebResponse Dispatcher::StartSession(const WebRequest& request) {
    const BrowserKind browser = ClassifyBrowser(request.userAgent, request.accept);
    if (browser == BrowserKind::Unsupported)
        return MessagePage(200, "Browser not supported",
                           "Your browser is not supported by this server.");
    auto session = sessions_.Create({request.remoteAddress, request.https, browser, request.localAddress});
    if (!session)
        return MessagePage(503, "Server busy", "Too many sessions are open. Try again later.");

    WebResponse response;
    {
        std::lock_guard lock(session->RequestMutex());
        CurrentSessionScope current(session.get());
        try {
            controller_.OnNewSession(*session);
            if (!session->IsTerminated()) {
                auto start = browser == BrowserKind::Wap ? controller_.CreateWapStartForm(*session)
                                                         : controller_.CreateStartForm(*session);
                if (start)
                    session->Show(session->AddForm(std::move(start)));
                else
                    session->Terminate("This server offers no pages for this browser.");
            }
        } catch (const std::exception& error) {
            session->Terminate(error.what());
        }
        response = Conclude(session, {});
    }
    if (session->ActiveForm() != nullptr)  // still live
        SetSessionCookie(response, session->Id(), request.https);
    sessions_.ClosePending();
    return response;
}

WebResponse Dispatcher::Postback(const WebRequest& request) {
    const std::string id = CookieValue(request.cookie, kSessionCookie);
    auto found = id.empty() ? SessionRegistry::Found{} : sessions_.Lookup(id);
    if (found.ending)
        return EndingResponse(*found.ending);
    if (!found.live)
        return ExpiredPage();
    const auto& session = found.live;

    std::lock_guard lock(session->RequestMutex());
    // Renewed at sign-in while this post waited: the old id is no longer the session's.
    if (!StillNamed(*session, request))
        return ExpiredPage();
    CurrentSessionScope current(session.get());
    if (sessions_.IsIdleExpired(*session)) {
        sessions_.Close(session, false);
        return ExpiredPage();
    }
    return RunPostback(session, request);
}

std::optional<WebResponse> Dispatcher::TryQuickPostback(const WebRequest& request) {
    if (request.method != "POST" || request.path != "/" || controller_.RefuseRequest(request.remoteAddress))
        return std::nullopt;
    const std::string id = CookieValue(request.cookie, kSessionCookie);
    const auto session = id.empty() ? nullptr : sessions_.FindLive(id);
    if (!session)
        return std::nullopt;
    std::unique_lock lock(session->RequestMutex(), std::try_to_lock);
    if (!lock.owns_lock() || !StillNamed(*session, request))
        return std::nullopt;
    const Form* form = session->ActiveForm();
    const std::string* event = PostedEvent(request);
    // A post from a page the session has moved on from goes to a worker, which shows it again.
    if (form == nullptr || event == nullptr || PostedForm(*session, request) != form ||
        session->IsTerminated() || sessions_.IsIdleExpired(*session) ||
        form->PostStaysOnWorkers(request.fields) ||
        !quickEvents_.IsQuick(EventKind(*form, *event), PostedArgument(request)))
        return std::nullopt;
    CurrentSessionScope current(session.get());
    return RunPostback(session, request);
}

WebResponse Dispatcher::RunPostback(const std::shared_ptr<Session>& session, const WebRequest& request) {
    const EventMeter meter;
    session->SetRequestAddress(request.remoteAddress);
    std::optional<std::string> kind;  // of the event the post fires, if any
    std::string alert;
    const bool wasSignedIn = session->IsSignedIn();
    if (!session->IsTerminated()) {
        if (Form* form = PostedForm(*session, request)) {
            if (form != session->ActiveForm())
                session->Show(*form);
            const std::string* event = PostedEvent(request);
            if (event != nullptr && form->PostFiresEvent(request.fields))
                kind = EventKind(*form, *event);
            try {
                // Only a post with the page's token is activity: stale or tokenless posts,
                // which anyone holding the cookie can send, must not keep an idle session alive.
                const auto result = form->ApplyPostback(request.fields);
                if (result == Form::PostResult::TooLong)
                    return MessagePage(413, "Content too large", "A field is longer than the page takes.");
                if (result == Form::PostResult::Accepted)
                    sessions_.Touch(*session);
                else
                    kind.reset();  // stale: the event did not run
            } catch (const std::exception& error) {
                sessions_.Touch(*session);  // the event ran, so the post was accepted
                alert = error.what();
            }
        }
    }
    // The id the browser held before signing in may have been handed to it by someone else (a
    // cookie set through any plain-HTTP answer for this host name reaches every port): the
    // signed-in session goes on under an id only this answer carries.
    std::optional<std::string> renewed;
    if (!wasSignedIn && session->IsSignedIn())
        renewed = sessions_.Renew(*session);
    WebResponse response = AnswerPost(session, alert);
    const bool ended = session->IsTerminated() || session->ActiveForm() == nullptr;
    if (renewed && !ended)
        SetSessionCookie(response, *renewed, request.https);
    // Signing in and ending a session stay with the workers, however quick they were: the item
    // that did it, not the other items of its menu or grid.
    if (kind && (renewed || ended))
        quickEvents_.Exclude(*kind, PostedArgument(request));
    else if (kind)
        quickEvents_.Record(*kind, meter.Quick(QuickEvents::kCpuLimit));
    return response;
}

WebResponse Dispatcher::Conclude(const std::shared_ptr<Session>& session, const std::string& alert) {
    WebResponse response;
    if (!session->IsTerminated()) {
        try {
            response = RenderActive(*session, alert);
        } catch (const std::exception& error) {
            response = MessagePage(500, "Error", error.what());
        }
    }
    session->DestroyReleasedForms();
    if (session->IsTerminated() || session->ActiveForm() == nullptr) {
        response = EndingResponse({session->TerminationMessage(), session->RedirectUrl()});
        sessions_.Close(session, false);
    }
    return response;
}

WebResponse Dispatcher::AnswerPost(const std::shared_ptr<Session>& session, const std::string& alert) {
    // A WAP deck has no history of pages to go back to, and WAP gateways of its day may not
    // follow a 303: its posts are answered with the deck itself.
    if (session->Browser() == BrowserKind::Wap)
        return Conclude(session, alert);
    session->DestroyReleasedForms();
    Form* page = session->IsTerminated() ? nullptr : session->ActiveForm();
    if (page == nullptr)
        return Conclude(session, alert);
    return SeeOther(ViewAddress(session->Views().Add(*page, alert)));
}

WebResponse Dispatcher::RenderActive(Session& session, const std::string& alert) {
    WebResponse response;
    Form* form = session.ActiveForm();
    if (form == nullptr)
        return response;
    RenderedPage page = form->RenderPage(folders_.templates, alert);
    response.contentType = std::move(page.contentType);
    response.body = std::move(page.body);
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

std::optional<FileAudience> Dispatcher::AudienceOf(const std::string& relativeName,
                                                  const std::shared_ptr<Session>& session,
                                                  const std::string& sessionId) {
    if (controller_.MayServeFile(relativeName, nullptr))
        return FileAudience::Anyone;
    if (!session)
        return std::nullopt;
    std::lock_guard lock(session->RequestMutex());
    CurrentSessionScope current(session.get());
    if (session->Id() != sessionId || session->IsTerminated() || sessions_.IsIdleExpired(*session) ||
        !controller_.MayServeFile(relativeName, session.get()))
        return std::nullopt;
    return FileAudience::SessionOnly;
}

WebResponse Dispatcher::ServeFile(const WebRequest& request) {
    const auto name = RequestedFileName(request.path);
    if (!name)
        return NoSuchFile();
    const std::string id = CookieValue(request.cookie, kSessionCookie);
    const std::shared_ptr<Session> session = id.empty() ? nullptr : sessions_.FindLive(id);
    // Who may have the file is decided on the name asked for, before the file is looked for:
    // a file kept from this client answers the same whether it exists or not, so nobody can
    // probe which generated files (snapshots named after a user and a second) there are.
    auto audience = AudienceOf(*name, session, id);
    if (!audience)
        return NotAvailable();
    auto file = OpenStaticFileNamed(folders_.files, *name, fileNames_);
    if (!file)
        return NoSuchFile();
    // Found under another name (another case, a link inside the folder): that name must be
    // allowed too.
    if (file->relativeName != *name) {
        const auto found = AudienceOf(file->relativeName, session, id);
        if (!found)
            return NotAvailable();
        if (*found == FileAudience::SessionOnly)
            audience = found;
    }
    return FileResponse(*file, request, *audience);
}

} // namespace platform::web
