#pragma once
// Keeps a top-level window within the screen it opens on: a placement remembered on a larger
// screen (or at a smaller scale) must not leave buttons out of reach.

#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace platform::desktop {

// The rectangle shrunk to the area (never below the minimum) and moved inside it. A rectangle
// larger than the area even at its minimum keeps its top-left corner on the area's.
QRect FitIntoArea(const QRect& rect, const QRect& area, QSize minimum = QSize(0, 0));

// The screen that holds most of the rectangle; the primary screen when none holds any of it.
QScreen* ScreenHolding(const QRect& rect);

// Places the window at the rectangle (client geometry), shrunk and moved to fit the available
// area of the screen that holds most of it (never below the window's minimum size).
void PlaceWithinScreen(QWidget& window, const QRect& rect);

} // namespace platform::desktop
