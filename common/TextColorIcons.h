#pragma once
// Single-colour symbols (the platform's media and close symbols are drawn in black) shown in the
// text colour of the control that shows them, so that they stand out on a dark skin as on a
// light one. The colour follows every change of skin; a disabled control's symbol takes the
// skin's disabled text colour.

class QAbstractButton;
class QAction;
class QWidget;

// The button's current icon, from now on in the button's text colour.
void ShowIconInTextColor(QAbstractButton& button);

// The action's current icon, from now on in the text colour of `shownOn` (the tool bar that
// shows the action).
void ShowIconInTextColor(QAction& action, QWidget& shownOn);
