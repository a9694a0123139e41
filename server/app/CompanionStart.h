#pragma once
// How the server's window starts the companion programs. On Qt's VNC platform a companion
// would inherit the server's own VNC port, find it taken and stay out of every viewer's sight:
// there each start gets a free port of its own, and the window names a port only once it is
// known: the copy it started greets a VNC viewer there, or the copy already running (to which
// the new one hands over) tells the port its window is on.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QObject;

// Starts `programFile` without parameters, detached; with `qtPlatform` (not empty) as its
// QT_QPA_PLATFORM. False when it could not be started. `pid` (when given) receives its id.
bool StartCompanionProgram(const std::string& programFile, const std::string& qtPlatform,
                           long long* pid = nullptr);

// The VNC port the running copy of `program` (a file name: "Ostrel") shows its window on, 0
// when it is not on VNC; nothing when no copy of it runs (or it has no single-start channel).
// `instanceFolder` is where the programs keep their single-start locks.
std::optional<int> RunningCopyVncPort(const std::string& program,
                                      const std::filesystem::path& instanceFolder);

// How long a companion started on VNC is waited for, and how often it is looked for.
struct CompanionVncTiming {
    std::chrono::milliseconds showWait{std::chrono::seconds(30)}; // for the new window
    std::chrono::milliseconds poll{std::chrono::milliseconds(100)};
    // How often a companion whose window was named is looked for, to end its notice with it.
    std::chrono::milliseconds endPoll{std::chrono::milliseconds(500)};
};

// Companion starts on VNC, each on a thread of its own so that neither the port search nor
// the wait for the window holds up the server's window.
class CompanionVncStarts {
public:
    // Starts a program file with a QT_QPA_PLATFORM; false when it could not be started. Called
    // on the start's own thread.
    using Starter = std::function<bool(const std::string& programFile, const std::string& qtPlatform)>;
    // Told on `context`'s thread what came of a start, for a person ("Ostrel shows its window
    // on VNC port 5901").
    using Notice = std::function<void(const std::string& notice)>;
    // Asks for the running copy's port; RunningCopyVncPort in the user's instance folder when
    // none is given.
    using PortQuestion = std::function<std::optional<int>(const std::string& program)>;

    using Timing = CompanionVncTiming;

    // Ports tried per start before it gives up: each try is one bind.
    static constexpr int kPortSearch = 200;

    // `vncPlatform` is the server's own entry ("vnc:size=800x600:port=5900"); companions get
    // the same with a port of their own. `programFolder` ends with "/".
    CompanionVncStarts(std::string vncPlatform, std::string programFolder, Starter start,
                       QObject* context, Notice notice, Timing timing = {},
                       PortQuestion runningCopy = {});
    // Stops the waits and joins the starts' threads.
    ~CompanionVncStarts();
    CompanionVncStarts(const CompanionVncStarts&) = delete;
    CompanionVncStarts& operator=(const CompanionVncStarts&) = delete;

    void Start(const std::string& program);

    // Told on `context`'s thread when the companion a notice named a window of has ended (the
    // notice as it was told), so that the notice ends with it. Set before the first start.
    void OnNoticeEnds(Notice ended) { noticeEnds_ = std::move(ended); }

private:
    void Run(std::stop_token stop, const std::string& program);
    // Hands out the first free port after the server's own and after the one handed out last,
    // so that two programs started in quick succession, before the first has taken its port,
    // never meet on one.
    std::optional<int> NextPort();
    // Waits for the window of the copy started on `port`, or for a running copy to tell its
    // port; the notice for a person.
    std::string AwaitWindow(std::stop_token stop, const std::string& program, int port);
    // Once the companion has been seen running, waits for it to end and tells that the notice
    // has ended; gives up when it is not seen within the show wait.
    void WatchForEnd(std::stop_token stop, const std::string& program, const std::string& notice);
    void Tell(const std::string& notice);

    std::string vncPlatform_;
    std::string programFolder_;
    Starter start_;
    QObject* context_;
    Notice notice_;
    Notice noticeEnds_;
    Timing timing_;
    PortQuestion runningCopy_;
    int serverPort_;
    // One start's thread, and whether it has ended (so that it can be joined and dropped).
    struct Running {
        std::shared_ptr<std::atomic<bool>> ended;
        std::jthread thread;
    };

    std::mutex mutex_; // last_ and starts_
    int last_;
    std::vector<Running> starts_;
};
