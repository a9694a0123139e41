#pragma once
// A private session bus for one test: a dbus-daemon of its own, and on it a stand-in for the
// desktop's screen saver service that hands out cookies and records every call it gets.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class FakeScreenSaverService final : public QDBusVirtualObject {
public:
    struct Call {
        std::string method;
        std::string application; // Inhibit
        std::uint32_t cookie = 0; // the cookie handed out by Inhibit, or the one UnInhibit names
    };
    std::vector<Call> calls;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.ScreenSaver"))
            return false;
        Call call{message.member().toStdString(), {}, 0};
        if (call.method == "Inhibit") {
            call.application = message.arguments().value(0).toString().toStdString();
            call.cookie = ++lastCookie_;
            connection.send(message.createReply(QVariant::fromValue(call.cookie)));
        } else if (call.method == "UnInhibit") {
            call.cookie = message.arguments().value(0).toUInt();
            connection.send(message.createReply());
        } else {
            return false;
        }
        calls.push_back(call);
        return true;
    }

private:
    std::uint32_t lastCookie_ = 40;
};

class FakeSessionBus {
public:
    // Starts the daemon and waits (up to a generous deadline) for its address; IsUp() tells.
    FakeSessionBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QDeadlineTimer deadline(20000);
        QByteArray output;
        while (!output.contains('\n') && !deadline.hasExpired() && daemon_.state() != QProcess::NotRunning) {
            daemon_.waitForReadyRead(500);
            output += daemon_.readAllStandardOutput();
        }
        address_ = QString::fromUtf8(output).trimmed();
        if (address_.isEmpty())
            return;
        service_ = QDBusConnection::connectToBus(address_, QStringLiteral("fake-screensaver-service"));
        client_ = QDBusConnection::connectToBus(address_, QStringLiteral("fake-screensaver-client"));
        up_ = service_.isConnected() && client_.isConnected() &&
              service_.registerService(QStringLiteral("org.freedesktop.ScreenSaver")) &&
              service_.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver_);
    }

    ~FakeSessionBus() {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-screensaver-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-screensaver-service"));
        daemon_.terminate();
        if (!daemon_.waitForFinished(10000))
            daemon_.kill();
        daemon_.waitForFinished(10000);
    }

    FakeSessionBus(const FakeSessionBus&) = delete;
    FakeSessionBus& operator=(const FakeSessionBus&) = delete;

    bool IsUp() const noexcept { return up_; }
    // The connection the program under test talks through.
    const QDBusConnection& Client() const noexcept { return client_; }
    const std::vector<FakeScreenSaverService::Call>& Calls() const noexcept { return screenSaver_.calls; }

private:
    QProcess daemon_;
    QString address_;
    QDBusConnection service_{QStringLiteral("")};
    QDBusConnection client_{QStringLiteral("")};
    FakeScreenSaverService screenSaver_;
    bool up_ = false;
};
