#pragma once
// Push buttons outside dialogs ignore Return unless told otherwise; a keyboard user expects a
// focused button to take Return as well as Space.

class QWidget;

namespace platform::desktop {

// Every push button inside the window (a main window, not a dialog) clicks on Return or Enter
// while it has the focus.
void FocusedButtonsTakeReturn(QWidget& window);

} // namespace platform::desktop
