#include "CompanionStart.h"

#include "desktop/VncPlatform.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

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

// A server on port 0 (any port Qt's server is given) hands out ports from the usual first one.
CompanionVncPorts::CompanionVncPorts(int serverPort) noexcept
    : serverPort_(serverPort > 0 ? serverPort : platform::desktop::kDefaultVncPort),
      last_(serverPort_) {}

std::optional<CompanionPort> CompanionVncPorts::For(const std::string& program) {
    const auto port = Next();
    if (!port)
        return std::nullopt;
    const auto earlier = given_.find(program);
    const bool earlierRuns =
        earlier != given_.end() && !platform::desktop::TcpPortProblem(earlier->second).empty();
    const CompanionPort result{*port, earlierRuns ? earlier->second : *port};
    given_[program] = result.shown;
    return result;
}

std::optional<int> CompanionVncPorts::Next() {
    auto port = platform::desktop::FirstFreeTcpPort(last_ + 1);
    // Past the last port, the ones freed since the server's own come round again.
    if (!port && last_ != serverPort_)
        port = platform::desktop::FirstFreeTcpPort(serverPort_ + 1);
    if (port)
        last_ = *port;
    return port;
}
