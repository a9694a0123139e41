#pragma once
// The colour picker dialog of the layout editor: six pages of pickers, previews of the chosen
// colour and of the colour under the mouse, and the chosen colour handed back as RRGGBB text.

#include <QColor>
#include <QDialog>

#include <string>
#include <vector>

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

    // Every picker and the selected-colour preview and text show `color`.
    void SetCurrentColor(const QColor& color);
    // The pickers, in page order.
    const std::vector<ColorPickerWidget*>& Pickers() const noexcept { return FPickers; }

    // What PickColor returns for a dialog that ended with `result`.
    std::string ResultText(int result) const;

private:
    // A picker chose `color`: the others follow it, and the previews show it.
    void PickerChanged(const ColorPickerWidget& source, const QColor& color);
    // Pickers and the preview follow a colour typed into the selected-colour box.
    void SelectedTextEdited(const QString& text);
    void ShowSelected(const QColor& color);
    void ShowUnderMouse(const QColor& color);

    std::vector<ColorPickerWidget*> FPickers;
};

// The RRGGBB text of a colour, red first, upper case.
std::string ColorToHex(const QColor& color);

// Shows the dialog modally over `parent`, starting at `color`: the text of the selected-colour
// box on OK (RRGGBB, "" for no colour, or whatever the user typed), "x" when cancelled.
std::string PickColor(const QColor& color, QWidget* parent = nullptr);
