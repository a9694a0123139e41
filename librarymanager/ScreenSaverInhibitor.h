#pragma once
// Holds the desktop's screen saver off while a video plays, through the session's
// org.freedesktop.ScreenSaver service (Inhibit, then UnInhibit with the cookie it handed out).
// The calls never block the window: each answer is taken when it arrives. Without the service
// (no session bus, a desktop without a screen saver) nothing happens and nothing is shown.

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class ScreenSaverInhibitor final : public QObject {
public:
    ScreenSaverInhibitor(QDBusConnection bus, QString applicationName, QObject* parent = nullptr);
    // Lets the screen saver run again when it was held off.
    ~ScreenSaverInhibitor() override;

    // Called as often as the caller likes; only a change of mind reaches the bus.
    void SetHeldOff(bool heldOff);
    // True once the service has granted the hold (and until it is released).
    bool HeldOff() const noexcept { return FCookie.has_value(); }

private:
    void RequestInhibit();
    void InhibitAnswered(const QDBusMessage& answer);
    void Release();

    QDBusConnection FBus;
    QString FApplicationName;
    bool FWanted = false;
    bool FAsking = false;
    bool FRefused = false; // the service failed: not asked again until the next hold
    std::optional<std::uint32_t> FCookie;
};
