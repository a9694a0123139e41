#include "desktop/ControlOutlineStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace platform::desktop {

namespace {

// How much of the text colour goes into the outline: enough for 3:1 against the window with
// black or white text; less would fade into a light window, more would look heavier than the
// rest of the controls.
constexpr double kTextShare = 0.6;

QColor Blend(const QColor& top, const QColor& bottom, double share) {
    const auto mix = [share](int a, int b) { return static_cast<int>(a * share + b * (1.0 - share) + 0.5); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

// Draws with `pen` and no fill, without blending the edge into the window.
class OutlinePainter {
public:
    OutlinePainter(QPainter& painter, const QColor& color, bool antialiased) : painter_(painter) {
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing, antialiased);
        painter_.setBrush(Qt::NoBrush);
        painter_.setPen(QPen(color, 1));
    }
    ~OutlinePainter() { painter_.restore(); }
    OutlinePainter(const OutlinePainter&) = delete;
    OutlinePainter& operator=(const OutlinePainter&) = delete;

private:
    QPainter& painter_;
};

} // namespace

QColor ControlOutlineColor(const QPalette& palette, bool enabled) {
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    return Blend(palette.color(group, QPalette::WindowText), palette.color(group, QPalette::Window), kTextShare);
}

ControlOutlineStyle::ControlOutlineStyle(const QString& baseStyleName) : QProxyStyle(baseStyleName) {}

void ControlOutlineStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                        QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (option == nullptr || (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton))
        return;
    // Over the style's own outline, the indicator's outermost pixels.
    const QColor outline = ControlOutlineColor(option->palette, option->state & State_Enabled);
    if (element == PE_IndicatorCheckBox) {
        const OutlinePainter pen(*painter, outline, false);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    } else {
        const OutlinePainter pen(*painter, outline, true);
        painter->drawEllipse(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void ControlOutlineStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                             QPainter* painter, const QWidget* widget) const {
    if (control == CC_Slider && option != nullptr && painter != nullptr) {
        DrawSlider(*option, *painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void ControlOutlineStyle::DrawSlider(const QStyleOptionComplex& option, QPainter& painter,
                                     const QWidget* widget) const {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(&option);
    if (slider == nullptr) {
        QProxyStyle::drawComplexControl(CC_Slider, &option, &painter, widget);
        return;
    }
    const QColor outline = ControlOutlineColor(option.palette, option.state & State_Enabled);
    // The groove with its outline first, then the handle over it with its own.
    QStyleOptionSlider part = *slider;
    part.subControls = slider->subControls & ~SC_SliderHandle;
    QProxyStyle::drawComplexControl(CC_Slider, &part, &painter, widget);
    if (slider->subControls & SC_SliderGroove) {
        const OutlinePainter pen(painter, outline, false);
        painter.drawRect(subControlRect(CC_Slider, slider, SC_SliderGroove, widget).adjusted(0, 0, -1, -1));
    }
    if (!(slider->subControls & SC_SliderHandle))
        return;
    part.subControls = SC_SliderHandle;
    QProxyStyle::drawComplexControl(CC_Slider, &part, &painter, widget);
    const OutlinePainter pen(painter, outline, false);
    painter.drawRect(subControlRect(CC_Slider, slider, SC_SliderHandle, widget).adjusted(0, 0, -1, -1));
}

void UseControlOutlineStyle() {
    // The application owns its style; the proxy makes its own instance of the current one.
    QApplication::setStyle(new ControlOutlineStyle(QApplication::style()->name()));
}

} // namespace platform::desktop
