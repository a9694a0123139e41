#include "desktop/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform::desktop {
namespace {

// Places a span of the given length inside [start, start + room): its start when it fits,
// else the room's start.
int FitSpan(int position, int length, int start, int room) {
    if (length >= room)
        return start;
    return std::clamp(position, start, start + room - length);
}

} // namespace

QRect FitIntoArea(const QRect& rect, const QRect& area, QSize minimum) {
    const int width = std::max(std::min(rect.width(), area.width()), minimum.width());
    const int height = std::max(std::min(rect.height(), area.height()), minimum.height());
    return {FitSpan(rect.x(), width, area.x(), area.width()),
            FitSpan(rect.y(), height, area.y(), area.height()), width, height};
}

QScreen* ScreenHolding(const QRect& rect) {
    QScreen* best = nullptr;
    long long bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(rect);
        const long long area = common.isEmpty() ? 0 : 1LL * common.width() * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best != nullptr ? best : QGuiApplication::primaryScreen();
}

void PlaceWithinScreen(QWidget& window, const QRect& rect) {
    const QScreen* screen = ScreenHolding(rect);
    if (screen == nullptr) {
        window.setGeometry(rect);
        return;
    }
    // Once shown, the frame's margins are known and kept inside the area as well.
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    const QRect area = screen->availableGeometry().marginsRemoved(margins);
    // A window of fixed size has that size as its minimum, so it is only moved.
    window.setGeometry(FitIntoArea(rect, area, window.minimumSize()));
}

} // namespace platform::desktop
