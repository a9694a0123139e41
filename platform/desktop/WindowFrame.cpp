#include "desktop/WindowFrame.h"

#include "desktop/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform::desktop {

void CentreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    // Before the window is shown its frame is unknown; the client size is close enough.
    // A window larger than the area is shrunk to it first (a fixed size is only moved).
    const QSize size = window.frameGeometry().size().expandedTo(window.size());
    const QPoint centred(area.x() + (area.width() - size.width()) / 2,
                         area.y() + (area.height() - size.height()) / 2);
    PlaceWithinScreen(window, QRect(centred, window.size()));
}

void FixWindowSize(QWidget& window, QSize size) {
    const bool dialog = (window.windowFlags() & Qt::WindowType_Mask) == Qt::Dialog;
    Qt::WindowFlags flags = (window.windowFlags() & Qt::WindowType_Mask) | Qt::CustomizeWindowHint |
                            Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    if (!dialog)
        flags |= Qt::WindowMinimizeButtonHint;
    window.setWindowFlags(flags);
    window.setFixedSize(size);
}

} // namespace platform::desktop
