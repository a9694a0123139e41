#pragma once
// What a user sees of a window's controls, checked on the widgets as they are drawn: each check
// returns one line per control that fails it (its class, name and text), empty when all pass.

#include <QColor>
#include <QImage>

#include <string>
#include <vector>

class QWidget;

namespace windowchecks {

// Buttons, check boxes, radio buttons, labels and tabs whose text is wider or taller than the
// room their style leaves for it (font metrics against the contents rectangle).
std::vector<std::string> ClippedCaptions(QWidget& window);

// Spin boxes whose up or down button shows no arrow: nothing in the button's middle stands out
// from the button's own colour.
std::vector<std::string> SpinBoxesWithoutArrows(QWidget& window);

// Buttons (push, tool, check, radio) that look the same enabled and disabled.
std::vector<std::string> ButtonsAlikeWhenDisabled(QWidget& window);

// Enabled labels whose text has a contrast below `minimum` against the background they are
// drawn on (taken from a grab of the whole window).
std::vector<std::string> LowContrastLabels(QWidget& window, double minimum);

// Enabled buttons showing only an icon whose icon has a contrast below `minimum` against the
// button it sits on; enabled check boxes and radio buttons whose indicator's outline, and
// enabled sliders whose groove or handle outline, has a contrast below `minimum` against the
// control's background (all taken from grabs of the controls).
std::vector<std::string> LowContrastControls(QWidget& window, double minimum);

// The WCAG contrast ratio of two colours (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b);

// The colour most pixels of `image` inside `rect` have.
QColor DominantColor(const QImage& image, const QRect& rect);

} // namespace windowchecks
