#pragma once
// The colour picker dialog of the layout editor: six pages of pickers, previews of the chosen
// colour and of the colour under the mouse, and the chosen colour handed back as RRGGBB text.

#include <QColor>
#include <QDialog>

#include <string>

class ColorPickerWidget;
class QDialogButtonBox;
class QFrame;
class QLineEdit;
class QTabWidget;

class TfrmColorPickerV2 : public QDialog {
public:
    explicit TfrmColorPickerV2(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    ColorPickerWidget* HSLColorPicker1;
    ColorPickerWidget* HexaColorPicker1;
    ColorPickerWidget* mbColorPalette1;
    ColorPickerWidget* HSVColorPicker1;
    ColorPickerWidget* SLHColorPicker1;
    ColorPickerWidget* HRingPicker1;
    QFrame* sc;
    QLineEdit* eSelected;
    QFrame* uc;
    QLineEdit* eMouseOver;
    QDialogButtonBox* Buttons;

    // What PickColor returns for a dialog that ended with `result`.
    std::string ResultText(int result) const;

private:
    void ShowSelected(const QColor& color);
    void ShowUnderMouse(const QColor& color);
};

// The RRGGBB text of a colour, red first, upper case.
std::string ColorToHex(const QColor& color);

// Shows the dialog modally over `parent`, starting at `color`: the text of the selected-colour
// box on OK (RRGGBB, "" for no colour, or whatever the user typed), "x" when cancelled.
std::string PickColor(const QColor& color, QWidget* parent = nullptr);
