#pragma once
// The application's style with check-box outlines that stand out from the window under every
// skin. The usual style draws a box's outline a shade darker than the window: about 1.7:1 on a
// light window, and next to nothing on a dark skin, where a check box looks like a plain label.
// Here the outline is a blend of the text colour into the window colour, which reaches the 3:1
// the usual contrast rule asks of controls on light and dark windows alike.

#include <QColor>
#include <QProxyStyle>

class QPalette;

namespace platform::desktop {

class CheckBoxOutlineStyle final : public QProxyStyle {
public:
    // On a fresh instance of the style named `baseStyleName` (the application's style).
    explicit CheckBoxOutlineStyle(const QString& baseStyleName);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

// The outline colour of a check box drawn with `palette` in its state (`enabled`).
QColor CheckBoxOutlineColor(const QPalette& palette, bool enabled);

// Makes the application draw with CheckBoxOutlineStyle on its current style.
void UseCheckBoxOutlineStyle();

} // namespace platform::desktop
