#pragma once
// How the server's window starts the companion programs. On Qt's VNC platform a companion
// would inherit the server's own VNC port, find it taken and stay out of every viewer's sight:
// there each start gets a free port of its own, which the window then names.

#include <optional>
#include <string>

// Starts `programFile` without parameters, detached; with `qtPlatform` (not empty) as its
// QT_QPA_PLATFORM. False when it could not be started. `pid` (when given) receives its id.
bool StartCompanionProgram(const std::string& programFile, const std::string& qtPlatform,
                           long long* pid = nullptr);

// The VNC ports handed to companions: each is the first free port after the server's own and
// after the one handed out last, so that two programs started in quick succession, before the
// first has taken its port, never meet on one.
class CompanionVncPorts {
public:
    explicit CompanionVncPorts(int serverPort) noexcept;
    // The next free port; none when every port above the server's is taken.
    std::optional<int> Next();

private:
    int serverPort_;
    int last_;
};
