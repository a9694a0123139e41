#pragma once
// How long a control's hint (tooltip) stays up, for the whole program: the old platform's
// application-wide hint-hide pause. A control that sets its own duration keeps it.

#include <QObject>

namespace platform::desktop {

// Owns an event filter on the application; the pause ends with the object.
class HintHidePause : public QObject {
public:
    // `parent` owns the object (usually the main window); `milliseconds` above 0.
    HintHidePause(int milliseconds, QObject* parent);
    ~HintHidePause() override;
    HintHidePause(const HintHidePause&) = delete;
    HintHidePause& operator=(const HintHidePause&) = delete;

    int Milliseconds() const noexcept { return milliseconds_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int milliseconds_;
};

} // namespace platform::desktop
