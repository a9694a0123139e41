#pragma once
// The session the calling thread is serving: set by the dispatcher for a request, and by the
// sweeper and the close path while a session closes, so page code can find its session data.

namespace platform::web {

class Session;

// Null on threads that serve no session.
Session* CurrentSession() noexcept;

// Makes `session` current for the scope's lifetime, then restores the previous one.
class CurrentSessionScope {
public:
    explicit CurrentSessionScope(Session* session) noexcept;
    ~CurrentSessionScope();
    CurrentSessionScope(const CurrentSessionScope&) = delete;
    CurrentSessionScope& operator=(const CurrentSessionScope&) = delete;

private:
    Session* previous_;
};

} // namespace platform::web
