#pragma once
// What the application tells the framework: its start pages, what happens when a session
// starts and closes, and which requests and files it refuses.

#include "web/Form.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::web {

class Session;

class WebController {
public:
    virtual ~WebController() = default;

    // A new session, current on this thread; may set its data object or end it at once.
    virtual void OnNewSession(Session& session) {}
    // The session is closing and current on this thread; its forms and data still exist.
    virtual void OnCloseSession(Session& session) {}

    // The first page of a browser session, and of a WAP session (null: WAP is not served).
    virtual std::unique_ptr<Form> CreateStartForm(Session& session) = 0;
    virtual std::unique_ptr<Form> CreateWapStartForm(Session& session) { return nullptr; }

    // The text of a refusal for a request from `remoteAddress`, or nullopt to serve it.
    // Not asked for GET / (the new-session handler decides there).
    virtual std::optional<std::string> RefuseRequest(const std::string& remoteAddress) {
        return std::nullopt;
    }
    // May the file `relativeName` under /files/ be served? Asked first with a null session, on
    // a listener's I/O thread (so it must answer at once): a file allowed then is served to
    // every requester. Otherwise asked again with the requester's live session (its request
    // lock held), on a worker.
    virtual bool MayServeFile(const std::string& relativeName, Session* session) { return true; }
};

} // namespace platform::web
