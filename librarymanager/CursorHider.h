#pragma once
// Hides the mouse cursor over a widget once the mouse has rested on it for a while, and shows it
// again at the next movement: the video panel does this so that the pointer does not sit on the
// picture.

#include <QObject>
#include <QTimer>

#include <chrono>

class QWidget;

class CursorHider final : public QObject {
public:
    // Watches `widget` (which it turns mouse tracking on for) from now on.
    CursorHider(QWidget& widget, std::chrono::milliseconds delay);

    std::chrono::milliseconds Delay() const { return std::chrono::milliseconds(FTimer.interval()); }
    bool CursorHidden() const noexcept { return FHidden; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Hide();
    void Show();

    QWidget& FWidget;
    QTimer FTimer;
    bool FHidden = false;
};
