#include "desktop/InstanceChannel.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QtEndian>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace platform::desktop {
namespace {

// A later start sends 'M' and the two numbers as little-endian 32-bit integers; the first copy
// answers 'A' and the VNC port its window shows on (a little-endian 32-bit integer, 0 when it is
// not on VNC) once it has taken them, so the sender knows the hand-over happened. A question
// ('Q', nothing after it) gets the same answer and changes nothing.
constexpr char kMessage = 'M';
constexpr char kQuestion = 'Q';
constexpr qint64 kNumbersSize = 8;
constexpr char kAcknowledge = 'A';
constexpr qint64 kAnswerSize = 5;

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

void Answer(QLocalSocket* socket, int vncPort) {
    std::array<char, kAnswerSize> answer{kAcknowledge};
    qToLittleEndian<qint32>(vncPort, answer.data() + 1);
    socket->write(answer.data(), kAnswerSize);
    socket->flush();
    socket->disconnectFromServer();
}

void ReadMessage(QLocalSocket* socket, int vncPort,
                 const std::function<void(int, int)>& onMessage) {
    if (socket->property("halvikDone").toBool() || socket->bytesAvailable() < 1)
        return;
    char kind = 0;
    socket->peek(&kind, 1);
    if (kind == kQuestion) {
        socket->setProperty("halvikDone", true);
        socket->read(&kind, 1);
        Answer(socket, vncPort);
        return;
    }
    if (kind != kMessage) {
        socket->setProperty("halvikDone", true);
        socket->disconnectFromServer();
        return;
    }
    if (socket->bytesAvailable() < 1 + kNumbersSize)
        return;
    socket->setProperty("halvikDone", true);
    std::array<char, 1 + kNumbersSize> bytes{};
    socket->read(bytes.data(), bytes.size());
    const auto first = qFromLittleEndian<qint32>(bytes.data() + 1);
    const auto second = qFromLittleEndian<qint32>(bytes.data() + 5);
    Answer(socket, vncPort);
    if (onMessage)
        onMessage(first, second);
}

// Sends `request` to the first copy and returns the port of its answer; nothing when no first
// copy answered within `timeout`.
std::optional<int> Exchange(const std::filesystem::path& socketPath, const QByteArray& request,
                            std::chrono::milliseconds timeout) {
    QLocalSocket socket;
    socket.connectToServer(Q(socketPath));
    const int wait = static_cast<int>(timeout.count());
    if (!socket.waitForConnected(wait))
        return std::nullopt;
    socket.write(request);
    if (!socket.waitForBytesWritten(wait))
        return std::nullopt;
    while (socket.bytesAvailable() < kAnswerSize)
        if (!socket.waitForReadyRead(wait))
            return std::nullopt;
    std::array<char, kAnswerSize> answer{};
    socket.read(answer.data(), kAnswerSize);
    if (answer[0] != kAcknowledge)
        return std::nullopt;
    return qFromLittleEndian<qint32>(answer.data() + 1);
}

} // namespace

std::filesystem::path DefaultInstanceFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder.toStdString();
}

InstanceChannel::InstanceChannel(std::string name, std::filesystem::path folder)
    : name_(std::move(name)), folder_(std::move(folder)) {}

InstanceChannel::~InstanceChannel() {
    if (server_)
        server_->close();
}

std::filesystem::path InstanceChannel::LockFilePath() const {
    return folder_ / ("halvik-" + name_ + ".lock");
}

std::filesystem::path InstanceChannel::SocketPath() const {
    return folder_ / ("halvik-" + name_ + ".socket");
}

bool InstanceChannel::TryBecomeFirst() {
    if (lock_ && lock_->isLocked())
        return true;
    lock_ = std::make_unique<QLockFile>(Q(LockFilePath()));
    // A running copy holds the lock for days; only a dead owner makes it stale.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return true;
    if (lock_->error() == QLockFile::LockFailedError)
        return false;
    throw std::runtime_error("Cannot create the lock file " + LockFilePath().string());
}

std::optional<long long> InstanceChannel::FirstCopyProcess() const {
    qint64 pid = 0;
    if (!lock_ || !lock_->getLockInfo(&pid, nullptr, nullptr) || pid <= 0)
        return std::nullopt;
    return pid;
}

void InstanceChannel::Listen(std::function<void(int, int)> onMessage) {
    onMessage_ = std::move(onMessage);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left here belongs to a copy that died.
    QLocalServer::removeServer(Q(SocketPath()));
    if (!server_->listen(Q(SocketPath())))
        throw std::runtime_error(server_->errorString().toStdString());
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket,
                             &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket,
                             [this, socket] { ReadMessage(socket, vncPort_, onMessage_); });
            ReadMessage(socket, vncPort_, onMessage_);
        }
    });
}

bool InstanceChannel::SendToFirst(int first, int second,
                                  std::chrono::milliseconds timeout) const {
    QByteArray request(1 + kNumbersSize, '\0');
    request[0] = kMessage;
    qToLittleEndian<qint32>(first, request.data() + 1);
    qToLittleEndian<qint32>(second, request.data() + 5);
    return Exchange(SocketPath(), request, timeout).has_value();
}

std::optional<int> InstanceChannel::AskFirstForVncPort(std::chrono::milliseconds timeout) const {
    return Exchange(SocketPath(), QByteArray(1, kQuestion), timeout);
}

} // namespace platform::desktop
