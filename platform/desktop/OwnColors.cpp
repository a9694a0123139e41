#include "desktop/OwnColors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace platform::desktop {
namespace {

constexpr const char* kBackground = "ownBackground";
constexpr const char* kText = "ownText";

QString CssColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(rgb.red())
        .arg(rgb.green())
        .arg(rgb.blue())
        .arg(rgb.alpha());
}

std::optional<QColor> Stored(const QWidget& widget, const char* name) {
    const QVariant value = widget.property(name);
    if (!value.isValid())
        return std::nullopt;
    return value.value<QColor>();
}

void Store(QWidget& widget, const char* name, const std::optional<QColor>& color) {
    widget.setProperty(name, color ? QVariant(*color) : QVariant());
}

} // namespace

void SetOwnColors(QWidget& widget, const OwnColors& colors) {
    QPalette palette = widget.palette();
    const QPalette standard = QApplication::palette(&widget);
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, colors.background.value_or(standard.color(role)));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, colors.text.value_or(standard.color(role)));
    widget.setPalette(palette);

    QString sheet;
    if (colors.background) {
        sheet += QStringLiteral("background-color: %1; ").arg(CssColor(*colors.background));
        // A button drawn by the built-in look would shade the colour into a gradient; with a
        // border of its own it is filled with the colour as chosen.
        if (qobject_cast<QAbstractButton*>(&widget) != nullptr)
            sheet += QStringLiteral("border: 1px solid %1; ").arg(CssColor(colors.background->darker(150)));
    }
    if (colors.text)
        sheet += QStringLiteral("color: %1; ").arg(CssColor(*colors.text));
    widget.setStyleSheet(sheet);
    Store(widget, kBackground, colors.background);
    Store(widget, kText, colors.text);
}

OwnColors OwnColorsOf(const QWidget& widget) {
    return {Stored(widget, kBackground), Stored(widget, kText)};
}

} // namespace platform::desktop
