#pragma once
// How the server's window starts the companion programs. On Qt's VNC platform a companion
// would inherit the server's own VNC port, find it taken and stay out of every viewer's sight:
// there each start gets a free port of its own, which the window then names.

#include <map>
#include <optional>
#include <string>

// Starts `programFile` without parameters, detached; with `qtPlatform` (not empty) as its
// QT_QPA_PLATFORM. False when it could not be started. `pid` (when given) receives its id.
bool StartCompanionProgram(const std::string& programFile, const std::string& qtPlatform,
                           long long* pid = nullptr);

// Where a companion started on VNC shows its window.
struct CompanionPort {
    int start; // the port it is started on
    int shown; // the port its window is on
};

// The VNC ports handed to companions: each start gets the first free port after the server's
// own and after the one handed out last, so that two programs started in quick succession,
// before the first has taken its port, never meet on one. A program whose earlier copy still
// holds the port it was given hands its start over to that copy, whose window stays there.
class CompanionVncPorts {
public:
    explicit CompanionVncPorts(int serverPort) noexcept;
    // None when every port above the server's is taken.
    std::optional<CompanionPort> For(const std::string& program);

private:
    std::optional<int> Next();

    int serverPort_;
    int last_;
    std::map<std::string, int> given_; // the port each program was last started on
};
