#include "web/CurrentSession.h"

namespace platform::web {

namespace {
thread_local Session* current = nullptr;
}

Session* CurrentSession() noexcept {
    return current;
}

CurrentSessionScope::CurrentSessionScope(Session* session) noexcept : previous_(current) {
    current = session;
}

CurrentSessionScope::~CurrentSessionScope() {
    current = previous_;
}

} // namespace platform::web
