#pragma once
// Where a top-level window opens and which frame buttons it offers.

#include <QSize>

class QWidget;

namespace platform::desktop {

// Moves the window so that it sits in the middle of the available area of its screen (the
// primary screen before it is shown). A placement restored afterwards still wins.
void CentreOnScreen(QWidget& window);

// Gives the window a fixed client size and a frame without a maximise button: a window that
// cannot grow has nothing to maximise to. Title, system menu and close stay; the minimise
// button stays only on a main window (not on a dialog).
void FixWindowSize(QWidget& window, QSize size);

} // namespace platform::desktop
