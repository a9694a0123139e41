#include "desktop/CheckBoxOutlineStyle.h"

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

} // namespace

QColor CheckBoxOutlineColor(const QPalette& palette, bool enabled) {
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    return Blend(palette.color(group, QPalette::WindowText), palette.color(group, QPalette::Window), kTextShare);
}

CheckBoxOutlineStyle::CheckBoxOutlineStyle(const QString& baseStyleName) : QProxyStyle(baseStyleName) {}

void CheckBoxOutlineStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                         QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox || option == nullptr)
        return;
    // Over the style's own outline, the box's outermost pixels.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(CheckBoxOutlineColor(option->palette, option->state & State_Enabled));
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void UseCheckBoxOutlineStyle() {
    // The application owns its style; the proxy makes its own instance of the current one.
    QApplication::setStyle(new CheckBoxOutlineStyle(QApplication::style()->name()));
}

} // namespace platform::desktop
