#pragma once
// Colours a program chose for one control (a user's colour, a colour preview), shown under
// every skin. A skin is an application style sheet, and a style sheet outranks a widget's
// palette; only the widget's own style sheet outranks the application's.

#include <QColor>

#include <optional>

class QWidget;

namespace platform::desktop {

struct OwnColors {
    std::optional<QColor> background; // none: the skin's (or the built-in look's)
    std::optional<QColor> text;       // none: the skin's (or the built-in look's)
};

// Sets the colours on the widget's palette and in its own style sheet; calling it again
// replaces both colours.
void SetOwnColors(QWidget& widget, const OwnColors& colors);

// The colours last set with SetOwnColors.
OwnColors OwnColorsOf(const QWidget& widget);

} // namespace platform::desktop
