#include "ScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

QDBusMessage ScreenSaverCall(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus, QString applicationName, QObject* parent)
    : QObject(parent), FBus(std::move(bus)), FApplicationName(std::move(applicationName)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() { Release(); }

void ScreenSaverInhibitor::SetHeldOff(bool heldOff) {
    if (heldOff == FWanted)
        return;
    FWanted = heldOff;
    if (!heldOff) {
        FRefused = false;
        Release();
        return;
    }
    if (!FCookie && !FAsking && !FRefused)
        RequestInhibit();
}

void ScreenSaverInhibitor::RequestInhibit() {
    QDBusMessage call = ScreenSaverCall(QStringLiteral("Inhibit"));
    call << FApplicationName << QStringLiteral("Playing video");
    FAsking = true;
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        InhibitAnswered(done->reply());
    });
}

void ScreenSaverInhibitor::InhibitAnswered(const QDBusMessage& answer) {
    FAsking = false;
    bool isCookie = false;
    const std::uint32_t cookie =
        answer.arguments().isEmpty() ? 0 : answer.arguments().constFirst().toUInt(&isCookie);
    if (answer.type() != QDBusMessage::ReplyMessage || !isCookie) {
        FRefused = true;
        return;
    }
    FCookie = cookie;
    // The video may have stopped while the service was answering.
    if (!FWanted)
        Release();
}

void ScreenSaverInhibitor::Release() {
    if (!FCookie)
        return;
    QDBusMessage call = ScreenSaverCall(QStringLiteral("UnInhibit"));
    call << *FCookie;
    FCookie.reset();
    FBus.send(call);
}
