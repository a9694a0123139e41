#pragma once
// How the colour picker dialog's pickers show the current colour, checked on the pickers as
// they are drawn: each marker inside its shape on a pixel of that colour (of its hue, on the
// hue ring), and each bar drawn for it. One line per problem, empty when every picker passes.

#include "ColorPickerDialog.h"
#include "ColorPickers.h"

#include <QApplication>
#include <QImage>
#include <QTabWidget>

#include <cstdlib>
#include <string>
#include <vector>

namespace pickercheck {

inline int Distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

inline int HueDistance(const QColor& a, const QColor& b) {
    const int d = std::abs(a.hsvHue() - b.hsvHue()) % 360;
    return std::min(d, 360 - d);
}

inline std::string Text(const QColor& color) { return color.name().toStdString(); }

// The problems of one picker that shows `color` on its page (the page is made current).
inline std::vector<std::string> FieldPickerProblems(TfrmColorPickerV2& dialog, FieldColorPicker& picker,
                                                    const QColor& color) {
    std::vector<std::string> problems;
    dialog.PageControl1->setCurrentWidget(&picker);
    QApplication::processEvents();
    const std::string page = dialog.PageControl1->tabText(dialog.PageControl1->currentIndex()).toStdString();
    const QImage image = picker.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint marker = picker.MarkerPosition();
    if (!picker.InShape(marker)) {
        problems.push_back(page + ": marker at " + std::to_string(marker.x()) + "," + std::to_string(marker.y()) +
                           " outside the shape");
        return problems;
    }
    const QColor under = QColor::fromRgb(image.pixel(marker));
    const bool ring = &picker == dialog.HRingPicker1;
    // A grey has no hue: the ring keeps the one it showed.
    const bool grey = color.hsvHue() < 0;
    if (ring ? under.hsvSaturation() < 250 || (!grey && HueDistance(under, color) > 4) : Distance(under, color) > 24)
        problems.push_back(page + ": marker on " + Text(under) + ", not on " + Text(color));

    const QRect bar = picker.BarArea();
    if (bar.isEmpty())
        return problems;
    const auto barPixel = [&](double z) {
        return QColor::fromRgb(image.pixel(bar.center().x(), bar.top() + qRound((1 - z) * (bar.height() - 1))));
    };
    // The bar's own marker is a black line across it: samples keep clear of it.
    const auto clearOfMarker = [&](double z, double markerZ) { return std::abs(z - markerZ) * bar.height() > 4; };
    const auto expectBar = [&](double z, double markerZ, const QColor& expected, const char* what) {
        if (clearOfMarker(z, markerZ) && Distance(barPixel(z), expected) > 24)
            problems.push_back(page + ": " + what + " at " + std::to_string(z) + " is " + Text(barPixel(z)) +
                               ", not " + Text(expected));
    };
    const float hue = std::max(0.0f, color.hsvHueF());
    if (&picker == dialog.SLHColorPicker1) {
        // The hue bar shows the hues, whatever the colour.
        for (double z = 1.0 / 12; z < 1; z += 1.0 / 6)
            expectBar(z, hue, QColor::fromHslF(float(z), 1.0f, 0.5f), "hue bar");
    } else if (&picker == dialog.HSLColorPicker1) {
        for (const double z : {0.25, 0.75})
            expectBar(z, color.lightnessF(), QColor::fromHslF(std::max(0.0f, color.hslHueF()), color.hslSaturationF(), float(z)),
                      "luminance bar");
    } else {
        // The brightness bar runs from black up to the colour at full brightness.
        for (const double z : {0.0, 0.5, 1.0})
            expectBar(z, color.valueF(), QColor::fromHsvF(hue, color.hsvSaturationF(), float(z)), "brightness bar");
    }
    return problems;
}

// Every field picker of the dialog, which shows `color`; the dialog's page is left as it was.
inline std::vector<std::string> PickerProblems(TfrmColorPickerV2& dialog, const QColor& color) {
    const int opened = dialog.PageControl1->currentIndex();
    std::vector<std::string> problems;
    for (ColorPickerWidget* picker : dialog.Pickers())
        if (auto* field = dynamic_cast<FieldColorPicker*>(picker))
            for (std::string& problem : FieldPickerProblems(dialog, *field, color))
                problems.push_back(std::move(problem));
    dialog.PageControl1->setCurrentIndex(opened);
    return problems;
}

} // namespace pickercheck
