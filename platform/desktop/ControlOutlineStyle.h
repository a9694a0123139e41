#pragma once
// The application's style with outlines that stand out from the window under every skin: of
// check boxes, radio buttons, and a slider's groove and handle. The usual style draws them a
// shade darker than the window: about 1.7:1 on a light window, and next to nothing on a dark
// skin, where a check box looks like a plain label and a seek bar like an empty strip. Here the
// outline is a blend of the text colour into the window colour, which reaches the 3:1 the usual
// contrast rule asks of controls on light and dark windows alike.

#include <QColor>
#include <QProxyStyle>

class QPalette;

namespace platform::desktop {

class ControlOutlineStyle final : public QProxyStyle {
public:
    // On a fresh instance of the style named `baseStyleName` (the application's style).
    explicit ControlOutlineStyle(const QString& baseStyleName);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    void DrawSlider(const QStyleOptionComplex& option, QPainter& painter, const QWidget* widget) const;
};

// The outline colour of a control drawn with `palette` in its state (`enabled`).
QColor ControlOutlineColor(const QPalette& palette, bool enabled);

// Makes the application draw with ControlOutlineStyle on its current style.
void UseControlOutlineStyle();

} // namespace platform::desktop
