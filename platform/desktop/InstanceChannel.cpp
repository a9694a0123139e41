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
#include <stdexcept>

namespace platform::desktop {
namespace {

// A message is the two numbers as little-endian 32-bit integers; the first copy answers one
// byte once it has taken them, so the sender knows the hand-over happened.
constexpr qint64 kMessageSize = 8;
constexpr char kAcknowledge = 'A';

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

void ReadMessage(QLocalSocket* socket, const std::function<void(int, int)>& onMessage) {
    if (socket->property("halvikDone").toBool() || socket->bytesAvailable() < kMessageSize)
        return;
    socket->setProperty("halvikDone", true);
    std::array<char, kMessageSize> bytes{};
    socket->read(bytes.data(), kMessageSize);
    const auto first = qFromLittleEndian<qint32>(bytes.data());
    const auto second = qFromLittleEndian<qint32>(bytes.data() + 4);
    socket->write(&kAcknowledge, 1);
    socket->flush();
    socket->disconnectFromServer();
    if (onMessage)
        onMessage(first, second);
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
                             [this, socket] { ReadMessage(socket, onMessage_); });
            ReadMessage(socket, onMessage_);
        }
    });
}

bool InstanceChannel::SendToFirst(int first, int second,
                                  std::chrono::milliseconds timeout) const {
    QLocalSocket socket;
    socket.connectToServer(Q(SocketPath()));
    const int wait = static_cast<int>(timeout.count());
    if (!socket.waitForConnected(wait))
        return false;
    std::array<char, kMessageSize> bytes{};
    qToLittleEndian<qint32>(first, bytes.data());
    qToLittleEndian<qint32>(second, bytes.data() + 4);
    socket.write(bytes.data(), kMessageSize);
    if (!socket.waitForBytesWritten(wait))
        return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(wait))
            return false;
    char answer = 0;
    socket.read(&answer, 1);
    return answer == kAcknowledge;
}

} // namespace platform::desktop
