#include "CursorHider.h"

#include <QEvent>
#include <QWidget>

CursorHider::CursorHider(QWidget& widget, std::chrono::milliseconds delay)
    : QObject(&widget), FWidget(widget) {
    FTimer.setSingleShot(true);
    FTimer.setInterval(delay);
    connect(&FTimer, &QTimer::timeout, this, [this] { Hide(); });
    FWidget.setMouseTracking(true);
    FWidget.installEventFilter(this);
}

bool CursorHider::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &FWidget) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
            Show();
            FTimer.start();
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            FTimer.stop();
            Show();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CursorHider::Hide() {
    FHidden = true;
    FWidget.setCursor(Qt::BlankCursor);
}

void CursorHider::Show() {
    if (!FHidden)
        return;
    FHidden = false;
    FWidget.unsetCursor();
}
