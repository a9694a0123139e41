#include "CompanionStart.h"

#include "SingleInstance.h"

#include "desktop/InstanceChannel.h"
#include "desktop/VncPlatform.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <condition_variable>

namespace {

constexpr std::chrono::milliseconds kQuestionWait{500};

// Sleeps `wait` unless a stop is asked for first; false when it was.
bool Pause(std::stop_token stop, std::chrono::milliseconds wait) {
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    return !woken.wait_for(lock, stop, wait, [] { return false; }) && !stop.stop_requested();
}

std::string ShowsOn(const std::string& program, int port) {
    return program + " shows its window on VNC port " + std::to_string(port);
}

} // namespace

bool StartCompanionProgram(const std::string& programFile, const std::string& qtPlatform,
                           long long* pid) {
    QProcess process;
    process.setProgram(QString::fromStdString(programFile));
    if (!qtPlatform.empty()) {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromStdString(qtPlatform));
        process.setProcessEnvironment(environment);
    }
    qint64 started = 0;
    if (!process.startDetached(&started))
        return false;
    if (pid != nullptr)
        *pid = started;
    return true;
}

std::optional<int> RunningCopyVncPort(const std::string& program,
                                      const std::filesystem::path& instanceFolder) {
    return platform::desktop::InstanceChannel(InstanceMutexName(program), instanceFolder)
        .AskFirstForVncPort(kQuestionWait);
}

// A server on port 0 (any port Qt's server is given) hands out ports from the usual first one.
CompanionVncStarts::CompanionVncStarts(std::string vncPlatform, std::string programFolder,
                                       Starter start, QObject* context, Notice notice,
                                       Timing timing, PortQuestion runningCopy)
    : vncPlatform_(std::move(vncPlatform)), programFolder_(std::move(programFolder)),
      start_(std::move(start)), context_(context), notice_(std::move(notice)), timing_(timing),
      runningCopy_(std::move(runningCopy)) {
    // Found once, here: the starts ask again and again while they wait.
    if (!runningCopy_)
        runningCopy_ = [folder = platform::desktop::DefaultInstanceFolder()](
                           const std::string& program) { return RunningCopyVncPort(program, folder); };
    const int port = platform::desktop::VncPort(vncPlatform_);
    serverPort_ = port > 0 ? port : platform::desktop::kDefaultVncPort;
    last_ = serverPort_;
}

CompanionVncStarts::~CompanionVncStarts() {
    std::vector<Running> starts;
    {
        std::lock_guard lock(mutex_);
        starts.swap(starts_);
    }
    for (auto& start : starts)
        start.thread.request_stop();
    // The threads are joined as the list goes.
}

void CompanionVncStarts::Start(const std::string& program) {
    std::lock_guard lock(mutex_);
    std::erase_if(starts_, [](const Running& start) { return start.ended->load(); });
    auto ended = std::make_shared<std::atomic<bool>>(false);
    starts_.push_back({ended, std::jthread([this, program, ended](std::stop_token stop) {
                           Run(stop, program);
                           *ended = true;
                       })});
}

std::optional<int> CompanionVncStarts::NextPort() {
    std::lock_guard lock(mutex_);
    auto port = platform::desktop::FirstFreeTcpPort(last_ + 1, kPortSearch);
    // Past the last one tried, the ones freed since the server's own come round again.
    if (!port && last_ != serverPort_)
        port = platform::desktop::FirstFreeTcpPort(serverPort_ + 1, kPortSearch);
    if (port)
        last_ = *port;
    return port;
}

void CompanionVncStarts::Run(std::stop_token stop, const std::string& program) {
    // Asked first: once the new copy runs, it answers for itself.
    const auto running = runningCopy_(program);
    const auto port = NextPort();
    if (!port) {
        Tell(program + " cannot start: no VNC port is free for it");
        return;
    }
    // A copy that cannot be started (a missing program) is not announced.
    if (!start_(programFolder_ + program, platform::desktop::WithVncPort(vncPlatform_, *port)))
        return;
    if (running) {
        // The new copy hands over to the running one, whose window comes forward where it is.
        if (*running > 0) {
            const auto notice = ShowsOn(program, *running);
            Tell(notice);
            WatchForEnd(stop, program, notice);
        } else {
            Tell(program + " already runs, with its window elsewhere than on VNC");
        }
        return;
    }
    const auto notice = AwaitWindow(stop, program, *port);
    if (notice.empty())
        return;
    Tell(notice);
    // Only a named window ends with its program; a failure stays told.
    if (notice.rfind(program + " shows its window", 0) == 0)
        WatchForEnd(stop, program, notice);
}

void CompanionVncStarts::WatchForEnd(std::stop_token stop, const std::string& program,
                                     const std::string& notice) {
    // A copy just started may not answer at once: it must be seen before its absence counts.
    const auto deadline = std::chrono::steady_clock::now() + timing_.showWait;
    bool seen = false;
    while (Pause(stop, timing_.endPoll)) {
        if (runningCopy_(program)) {
            seen = true;
        } else if (seen) {
            if (context_ && noticeEnds_)
                QMetaObject::invokeMethod(
                    context_, [ended = noticeEnds_, notice] { ended(notice); }, Qt::QueuedConnection);
            return;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            return;
        }
    }
}

std::string CompanionVncStarts::AwaitWindow(std::stop_token stop, const std::string& program,
                                            int port) {
    const auto deadline = std::chrono::steady_clock::now() + timing_.showWait;
    while (!stop.stop_requested()) {
        if (platform::desktop::VncServerGreets(port, timing_.poll))
            return ShowsOn(program, port);
        // Another copy that came first (started by hand meanwhile) has the window.
        if (const auto other = runningCopy_(program); other && *other > 0 && *other != port)
            return ShowsOn(program, *other);
        if (std::chrono::steady_clock::now() >= deadline)
            return program + " did not show its window on VNC port " + std::to_string(port) +
                   " within " +
                   std::to_string(
                       std::chrono::duration_cast<std::chrono::seconds>(timing_.showWait).count()) +
                   " s";
        if (!Pause(stop, timing_.poll))
            break;
    }
    return {};
}

void CompanionVncStarts::Tell(const std::string& notice) {
    if (!context_ || !notice_)
        return;
    QMetaObject::invokeMethod(context_, [notify = notice_, notice] { notify(notice); },
                              Qt::QueuedConnection);
}
