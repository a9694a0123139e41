#include "desktop/HintPause.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace platform::desktop {

HintHidePause::HintHidePause(int milliseconds, QObject* parent)
    : QObject(parent), milliseconds_(milliseconds) {
    if (auto* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

HintHidePause::~HintHidePause() {
    if (auto* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool HintHidePause::eventFilter(QObject* watched, QEvent* event) {
    // The duration is read when the hint is shown, so setting it here is in time; controls
    // created later are covered as well.
    if (event->type() == QEvent::ToolTip)
        if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr &&
                                                             widget->toolTipDuration() <= 0)
            widget->setToolTipDuration(milliseconds_);
    return false;
}

} // namespace platform::desktop
