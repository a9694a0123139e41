#pragma once
// The six pickers of the colour picker dialog, painted by us: a field of colours (a rectangle,
// a hexagon, a disc or a ring) with an optional bar beside it for the third component, and the
// palette grid. Each reports the colour chosen with the mouse and the colour under the mouse.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class ColorPickerWidget : public QWidget {
public:
    std::function<void(const QColor&)> OnChange;     // the selection changed
    std::function<void(const QColor&)> OnMouseColor; // the colour under the mouse

    QColor SelectedColor() const { return FSelected; }
    // Selects the colour and reports the change.
    void SetSelectedColor(const QColor& color);
    // Shows the colour as this picker's selection without reporting it: how a picker follows
    // a colour chosen elsewhere.
    void ShowColor(const QColor& color);

protected:
    explicit ColorPickerWidget(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

    // The colour at a point of the widget, or nothing outside the colours.
    virtual std::optional<QColor> ColorAt(const QPoint& at) const = 0;
    // A press or drag at a point: the picker's new selection, or nothing.
    virtual std::optional<QColor> Pick(const QPoint& at) = 0;
    // The selection was set from outside: move the markers to it.
    virtual void Follow(const QColor& color) = 0;
    // The hint for a point.
    virtual std::string HintAt(const QPoint& at, const QColor& color) const = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Select(const QColor& color);

    QColor FSelected;
};

// A field of colours over two coordinates with an optional bar for a third; the kind decides
// the shape and what the coordinates mean.
class FieldColorPicker final : public ColorPickerWidget {
public:
    enum class Kind {
        HslField,   // hue across, saturation down, luminance in the bar
        Hexagon,    // hue round, saturation outwards, brightness in the bar
        HsvDisc,    // the same on a disc
        SlField,    // saturation across, luminance down, hue in the bar
        HueRing,    // hue round a ring, no bar
    };
    FieldColorPicker(Kind kind, std::string fieldHint, std::string barHint, bool hexForH,
                     QWidget* parent = nullptr);

    // Where the marker of the selection stands, and whether a point lies in the field's shape.
    QPoint MarkerPosition() const;
    bool InShape(const QPoint& at) const { return FieldCoordinates(at).has_value(); }
    // The bar beside the field; empty for the ring, which has none.
    QRect BarArea() const { return HasBar() ? BarRect() : QRect(); }

protected:
    std::optional<QColor> ColorAt(const QPoint& at) const override;
    std::optional<QColor> Pick(const QPoint& at) override;
    void Follow(const QColor& color) override;
    std::string HintAt(const QPoint& at, const QColor& color) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Coordinates {
        double x = 0, y = 0, z = 0;
    };
    bool HasBar() const { return FKind != Kind::HueRing; }
    QRect FieldRect() const;
    QRect BarRect() const;
    std::optional<Coordinates> FieldCoordinates(const QPoint& at) const;
    std::optional<double> BarCoordinate(const QPoint& at) const;
    QColor Compose(const Coordinates& c) const;
    Coordinates Decompose(const QColor& color) const;
    // The colour the bar shows at `z`: the hue bar shows the hues themselves, the other bars
    // the selection at each luminance or brightness.
    QColor BarColor(double z) const;
    bool InShape(double x, double y) const;
    // The hexagon's saturation grows to its edge in every direction: the distance from the
    // centre to the edge at `angle` (radians), 1 at a corner.
    static double HexagonRadius(double angle);
    void RenderField();

    Kind FKind;
    std::string FFieldHint, FBarHint;
    bool FHexForH;
    Coordinates FAt{0, 0, 0.5};
    QImage FField;
};

// The palette: 256 fixed colours, 12 to a row.
class PaletteColorPicker final : public ColorPickerWidget {
public:
    explicit PaletteColorPicker(QWidget* parent = nullptr);

protected:
    std::optional<QColor> ColorAt(const QPoint& at) const override;
    std::optional<QColor> Pick(const QPoint& at) override { return ColorAt(at); }
    void Follow(const QColor&) override { update(); }
    std::string HintAt(const QPoint& at, const QColor& color) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<int> EntryAt(const QPoint& at) const;
    QRect EntryRect(int entry) const;
};
