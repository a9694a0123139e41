#pragma once
// The editor's canvas: the remote's background picture with one control per item on it, which
// the user moves by dragging. The canvas owns the controls.

#include "RemoteLayout.h"

#include <QLabel>
#include <QWidget>

#include <functional>
#include <map>
#include <string>

// What a canvas control is made from: one row of the item table, pictures already resolved.
struct RemoteItemView {
    int id = 0;
    std::string type;
    std::string text;
    std::string picture; // a file to open
    int top = 0, left = 0, height = 0, width = 0;
    std::string fontName;
    int fontSize = 0;      // points; 0 when not set
    int fontStyle = -1;    // style bits; -1 when not set
    std::string fontColor; // RRGGBB or ""
    std::string color;     // RRGGBB or ""
};

class RemoteCanvas : public QWidget {
public:
    explicit RemoteCanvas(QWidget* parent = nullptr);

    QLabel* Image1; // the background picture

    // The end of a drag: the control and its new position.
    std::function<void(QWidget& control)> OnEndDock;
    // A right-click on a label or button.
    std::function<void(QWidget& control, const QPoint& globalAt)> OnContextMenu;

    // Loads the background from `file` when it exists; otherwise the old one stays.
    void LoadBackground(const std::string& file);

    // The control of an item, or nullptr for a type that has none. Its tag ("itemId") is the ID.
    QWidget* CreateItemControl(const RemoteItemView& item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* FDragged = nullptr;
    QPoint FDragOffset;
    bool FMoved = false;
};

// The item ID and type a canvas control carries.
int ItemTag(const QWidget& control);
RemoteItemType ItemKind(const QWidget& control);

// Applies an item's colour to a control: a label without colour turns transparent, an edit box
// takes the window colour and a button the button colour.
void ApplyItemColor(QWidget& control, const std::string& color);
void ApplyItemFontColor(QWidget& control, const std::string& color);
// The colour a control shows in `role` (Window, Base or Button for its background, WindowText
// for its text): the item's own colour, else the skin's, whose shaded fills count by their
// middle.
QColor ShownItemColor(const QWidget& control, QPalette::ColorRole role);
// A font from the table's font fields, starting from `base`.
QFont ItemFont(const QFont& base, const std::string& name, int size, int style);
// The style bits of a font: 1 bold, 2 italic, 4 underline, 8 strike-out.
int FontStyleBits(const QFont& font);
