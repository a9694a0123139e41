#include "ColorPickers.h"

#include "ColorPalette.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kBarWidth = 24;
constexpr int kGap = 8;

HintColor HintOf(const QColor& color, bool hsl) {
    HintColor hint;
    hint.red = color.red();
    hint.green = color.green();
    hint.blue = color.blue();
    hint.hue = std::max(0, hsl ? color.hslHue() : color.hsvHue());
    hint.saturation = qRound((hsl ? color.hslSaturationF() : color.hsvSaturationF()) * 100);
    hint.lightness = qRound(color.lightnessF() * 100);
    hint.value = qRound(color.valueF() * 100);
    return hint;
}

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

} // namespace

void ColorPickerWidget::SetSelectedColor(const QColor& color) {
    ShowColor(color);
    if (OnChange)
        OnChange(color);
}

void ColorPickerWidget::ShowColor(const QColor& color) {
    Follow(color);
    FSelected = color;
    update();
}

void ColorPickerWidget::Select(const QColor& color) {
    FSelected = color;
    update();
    if (OnChange)
        OnChange(color);
}

void ColorPickerWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        if (const auto color = Pick(event->position().toPoint()))
            Select(*color);
}

void ColorPickerWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton)
        if (const auto color = Pick(at))
            Select(*color);
    if (const auto color = ColorAt(at)) {
        setToolTip(QString::fromStdString(HintAt(at, *color)));
        if (OnMouseColor)
            OnMouseColor(*color);
    }
}

FieldColorPicker::FieldColorPicker(Kind kind, std::string fieldHint, std::string barHint,
                                   bool hexForH, QWidget* parent)
    : ColorPickerWidget(parent), FKind(kind), FFieldHint(std::move(fieldHint)),
      FBarHint(std::move(barHint)), FHexForH(hexForH) {
    // Until a colour is shown, the marker stands on red, inside every shape.
    FAt = Decompose(QColor(Qt::red));
    setMinimumSize(200, 200);
}

QRect FieldColorPicker::FieldRect() const {
    QRect field = rect().adjusted(4, 4, -4, -4);
    if (HasBar())
        field.setRight(field.right() - kBarWidth - kGap);
    if (FKind != Kind::HslField && FKind != Kind::SlField) {
        const int side = std::min(field.width(), field.height());
        field = QRect(field.left() + (field.width() - side) / 2, field.top() + (field.height() - side) / 2, side, side);
    }
    return field;
}

QRect FieldColorPicker::BarRect() const {
    const QRect all = rect().adjusted(4, 4, -4, -4);
    return QRect(all.right() - kBarWidth + 1, all.top(), kBarWidth, all.height());
}

bool FieldColorPicker::InShape(double x, double y) const {
    const double u = x * 2 - 1, v = y * 2 - 1;
    const double r = std::hypot(u, v);
    switch (FKind) {
    case Kind::HslField:
    case Kind::SlField: return true;
    case Kind::HsvDisc: return r <= 1.0;
    case Kind::HueRing: return r <= 1.0 && r >= 0.7;
    case Kind::Hexagon: {
        const double s3 = std::sqrt(3.0);
        return std::abs(v) <= s3 / 2 && s3 * std::abs(u) + std::abs(v) <= s3;
    }
    }
    return false;
}

QColor FieldColorPicker::Compose(const Coordinates& c) const {
    const double u = c.x * 2 - 1, v = c.y * 2 - 1;
    double hue = std::atan2(-v, u) / (2 * std::numbers::pi);
    if (hue < 0)
        hue += 1;
    const double radius = Clamp01(std::hypot(u, v));
    switch (FKind) {
    case Kind::HslField: return QColor::fromHslF(float(Clamp01(c.x) * 0.9999), float(1 - Clamp01(c.y)), float(c.z));
    case Kind::SlField: return QColor::fromHslF(float(c.z * 0.9999), float(Clamp01(c.x)), float(1 - Clamp01(c.y)));
    case Kind::Hexagon:
        return QColor::fromHsvF(float(hue), float(Clamp01(radius / HexagonRadius(hue * 2 * std::numbers::pi))),
                                float(c.z));
    case Kind::HsvDisc: return QColor::fromHsvF(float(hue), float(radius), float(c.z));
    case Kind::HueRing: return QColor::fromHsvF(float(hue), 1.0f, 1.0f);
    }
    return {};
}

double FieldColorPicker::HexagonRadius(double angle) {
    // Corners at every 60 degrees from 0, edges at the apothem sqrt(3)/2 between them.
    constexpr double sixth = std::numbers::pi / 3;
    const double fromEdgeNormal = std::fmod(std::fmod(angle, sixth) + sixth, sixth) - sixth / 2;
    return std::sqrt(3.0) / 2 / std::cos(fromEdgeNormal);
}

QColor FieldColorPicker::BarColor(double z) const {
    if (FKind == Kind::SlField)
        return QColor::fromHslF(float(Clamp01(z) * 0.9999), 1.0f, 0.5f);
    return Compose({FAt.x, FAt.y, z});
}

FieldColorPicker::Coordinates FieldColorPicker::Decompose(const QColor& color) const {
    Coordinates c;
    const double hue = std::max(0.0f, color.hsvHueF());
    switch (FKind) {
    case Kind::HslField:
        return {std::max(0.0f, color.hslHueF()), 1 - color.hslSaturationF(), color.lightnessF()};
    case Kind::SlField:
        return {color.hslSaturationF(), 1 - color.lightnessF(), std::max(0.0f, color.hslHueF())};
    case Kind::Hexagon:
    case Kind::HsvDisc:
    case Kind::HueRing: {
        const double angle = hue * 2 * std::numbers::pi;
        double radius = FKind == Kind::HueRing ? 0.85 : color.hsvSaturationF();
        if (FKind == Kind::Hexagon)
            radius *= HexagonRadius(angle);
        c.x = (1 + radius * std::cos(angle)) / 2;
        c.y = (1 - radius * std::sin(angle)) / 2;
        c.z = FKind == Kind::HueRing ? 1.0 : color.valueF();
        return c;
    }
    }
    return c;
}

std::optional<FieldColorPicker::Coordinates> FieldColorPicker::FieldCoordinates(const QPoint& at) const {
    const QRect field = FieldRect();
    if (!field.contains(at) || field.width() < 2 || field.height() < 2)
        return std::nullopt;
    const double x = double(at.x() - field.left()) / (field.width() - 1);
    const double y = double(at.y() - field.top()) / (field.height() - 1);
    if (!InShape(x, y))
        return std::nullopt;
    return Coordinates{x, y, FAt.z};
}

std::optional<double> FieldColorPicker::BarCoordinate(const QPoint& at) const {
    const QRect bar = BarRect();
    if (!HasBar() || !bar.contains(at) || bar.height() < 2)
        return std::nullopt;
    return 1 - double(at.y() - bar.top()) / (bar.height() - 1);
}

std::optional<QColor> FieldColorPicker::ColorAt(const QPoint& at) const {
    if (const auto c = FieldCoordinates(at))
        return Compose(*c);
    if (const auto z = BarCoordinate(at))
        return BarColor(*z);
    return std::nullopt;
}

std::optional<QColor> FieldColorPicker::Pick(const QPoint& at) {
    if (const auto c = FieldCoordinates(at)) {
        FAt.x = c->x;
        FAt.y = c->y;
    } else if (const auto z = BarCoordinate(at)) {
        FAt.z = *z;
        RenderField();
    } else {
        return std::nullopt;
    }
    return Compose(FAt);
}

void FieldColorPicker::Follow(const QColor& color) {
    Coordinates next = Decompose(color);
    if (color.hslHueF() < 0) {
        // A grey has no hue: the picker keeps the hue it shows.
        switch (FKind) {
        case Kind::HslField: next.x = FAt.x; break;
        case Kind::SlField: next.z = FAt.z; break;
        case Kind::HueRing: next = FAt; break;
        case Kind::Hexagon:
        case Kind::HsvDisc: break;
        }
    }
    FAt = next;
    RenderField();
}

QPoint FieldColorPicker::MarkerPosition() const {
    const QRect field = FieldRect();
    QPoint marker(field.left() + qRound(FAt.x * (field.width() - 1)), field.top() + qRound(FAt.y * (field.height() - 1)));
    // A colour on the shape's edge can round to a pixel just outside it: the marker stands on
    // the nearest pixel inwards, which the field draws.
    const QPoint centre = field.center();
    for (int step = 0; step < 3 && !InShape(marker); ++step)
        marker += QPoint((centre.x() > marker.x()) - (centre.x() < marker.x()),
                         (centre.y() > marker.y()) - (centre.y() < marker.y()));
    return marker;
}

std::string FieldColorPicker::HintAt(const QPoint& at, const QColor& color) const {
    const bool inBar = !FieldCoordinates(at).has_value();
    const bool hsl = FKind == Kind::HslField || FKind == Kind::SlField;
    return FormatColorHint(inBar ? FBarHint : FFieldHint, HintOf(color, hsl), FHexForH);
}

void FieldColorPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RenderField();
}

void FieldColorPicker::RenderField() {
    const QRect field = FieldRect();
    if (field.width() < 2 || field.height() < 2)
        return;
    FField = QImage(field.size(), QImage::Format_ARGB32);
    FField.fill(Qt::transparent);
    for (int y = 0; y < field.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(FField.scanLine(y));
        for (int x = 0; x < field.width(); ++x) {
            const double cx = double(x) / (field.width() - 1), cy = double(y) / (field.height() - 1);
            if (InShape(cx, cy))
                line[x] = Compose({cx, cy, FAt.z}).rgb();
        }
    }
    update();
}

void FieldColorPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect field = FieldRect();
    painter.drawImage(field.topLeft(), FField);
    const QPoint marker = MarkerPosition();
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(marker, 4, 4);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawEllipse(marker, 5, 5);
    if (!HasBar())
        return;
    const QRect bar = BarRect();
    for (int y = 0; y < bar.height(); ++y) {
        const double z = 1 - double(y) / std::max(1, bar.height() - 1);
        painter.setPen(BarColor(z));
        painter.drawLine(bar.left(), bar.top() + y, bar.right(), bar.top() + y);
    }
    const int markY = bar.top() + qRound((1 - FAt.z) * (bar.height() - 1));
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(bar.left() - 3, markY, bar.right() + 3, markY);
}

PaletteColorPicker::PaletteColorPicker(QWidget* parent) : ColorPickerWidget(parent) {
    setMinimumSize(kPaletteColumns * 14, 22 * 14);
}

QRect PaletteColorPicker::EntryRect(int entry) const {
    const int rows = (int(PickerPalette().size()) + kPaletteColumns - 1) / kPaletteColumns;
    const int side = std::max(4, std::min((width() - 8) / kPaletteColumns, (height() - 8) / rows));
    return QRect(4 + entry % kPaletteColumns * side, 4 + entry / kPaletteColumns * side, side, side);
}

std::optional<int> PaletteColorPicker::EntryAt(const QPoint& at) const {
    for (int entry = 0; entry < int(PickerPalette().size()); ++entry)
        if (EntryRect(entry).contains(at))
            return entry;
    return std::nullopt;
}

std::optional<QColor> PaletteColorPicker::ColorAt(const QPoint& at) const {
    if (const auto entry = EntryAt(at))
        return QColor(QRgb(PickerPalette()[*entry]));
    return std::nullopt;
}

std::string PaletteColorPicker::HintAt(const QPoint&, const QColor& color) const {
    return FormatColorHint("RGB(%r, %g, %b)\rHex: %h", HintOf(color, false), true);
}

void PaletteColorPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto& palette = PickerPalette();
    for (int entry = 0; entry < int(palette.size()); ++entry) {
        const QRect box = EntryRect(entry);
        painter.fillRect(box, QColor(QRgb(palette[entry])));
        const bool selected = SelectedColor().isValid() && SelectedColor().rgb() == (0xFF000000u | palette[entry]);
        painter.setPen(selected ? QPen(Qt::white, 2) : QPen(Qt::gray, 1));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
}
