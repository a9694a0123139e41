#include "ColorPickerDialog.h"

#include "ColorPickers.h"
#include "CompactTabWidget.h"
#include "HtmlColor.h"

#include "desktop/OwnColors.h"
#include "desktop/WindowFrame.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QFrame* Preview(int width, int height) {
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::Box);
    frame->setFixedSize(width, height);
    frame->setAutoFillBackground(true);
    return frame;
}

void Fill(QFrame& preview, const QColor& color) {
    platform::desktop::SetOwnColors(preview, {color, std::nullopt});
}

} // namespace

std::string ColorToHex(const QColor& color) {
    const QColor rgb = color.toRgb();
    return ColorToHex(TColor(rgb.red() + rgb.green() * 256 + rgb.blue() * 65536));
}

TfrmColorPickerV2::TfrmColorPickerV2(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Color Picker"));
    platform::desktop::FixWindowSize(*this, QSize(484, 399));
    using Kind = FieldColorPicker::Kind;
    HSLColorPicker1 = new FieldColorPicker(Kind::HslField, "H: %h S: %s\rHex: %hex", "Luminance: %l", false);
    HexaColorPicker1 = new FieldColorPicker(Kind::Hexagon, "RGB(%r, %g, %b)\rHex: %h", "RGB(%r, %g, %b)\rHex: %h", true);
    mbColorPalette1 = new PaletteColorPicker;
    HSVColorPicker1 = new FieldColorPicker(Kind::HsvDisc, "H: %h S: %s V: %v\rHex: %hex", "H: %h S: %s V: %v\rHex: %hex", false);
    SLHColorPicker1 = new FieldColorPicker(Kind::SlField, "S: %s L: %l\rHex: %hex", "Hue: %h", false);
    HRingPicker1 = new FieldColorPicker(Kind::HueRing, "Hue: %h", "Hue: %h", false);

    PageControl1 = new CompactTabWidget;
    const std::pair<const char*, ColorPickerWidget*> pages[] = {
        {"HSB 1", HSLColorPicker1}, {"Hexagon", HexaColorPicker1}, {"Palette", mbColorPalette1},
        {"Radial", HSVColorPicker1}, {"HSB 2", SLHColorPicker1},   {"Circle", HRingPicker1},
    };
    for (const auto& [caption, picker] : pages) {
        PageControl1->addTab(picker, QString::fromLatin1(caption));
        FPickers.push_back(picker);
        picker->OnChange = [this, picker](const QColor& color) { PickerChanged(*picker, color); };
        picker->OnMouseColor = [this](const QColor& color) { ShowUnderMouse(color); };
    }

    sc = Preview(108, 62);
    eSelected = new QLineEdit;
    eSelected->setFixedWidth(108);
    // Six hexadecimal digits, or nothing for no colour.
    eSelected->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,6}")), eSelected));
    eSelected->setPlaceholderText(QStringLiteral("no colour"));
    uc = Preview(108, 62);
    eMouseOver = new QLineEdit;
    eMouseOver->setFixedWidth(108);
    eMouseOver->setReadOnly(true);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(eSelected, &QLineEdit::textChanged, this, [this](const QString& text) {
        Buttons->button(QDialogButtonBox::Ok)->setEnabled(text.isEmpty() || text.size() == 6);
    });
    connect(eSelected, &QLineEdit::textEdited, this, [this](const QString& text) { SelectedTextEdited(text); });

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Selected Color")));
    side->addWidget(sc);
    side->addWidget(eSelected);
    side->addSpacing(8);
    side->addWidget(uc);
    side->addWidget(eMouseOver);
    side->addStretch(1);
    side->addWidget(Buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(side);
}

void TfrmColorPickerV2::SetCurrentColor(const QColor& color) {
    // An item without a colour (transparent) opens at "no colour": OK keeps it without one.
    if (!color.isValid() || color.alpha() == 0) {
        platform::desktop::SetOwnColors(*sc, {});
        eSelected->clear();
        return;
    }
    for (ColorPickerWidget* picker : FPickers)
        picker->ShowColor(color);
    ShowSelected(color);
}

void TfrmColorPickerV2::PickerChanged(const ColorPickerWidget& source, const QColor& color) {
    for (ColorPickerWidget* picker : FPickers)
        if (picker != &source)
            picker->ShowColor(color);
    ShowSelected(color);
}

void TfrmColorPickerV2::SelectedTextEdited(const QString& text) {
    // The text stays as typed; only a whole colour moves the pickers and the preview.
    if (text.size() != 6)
        return;
    const QColor color(QLatin1Char('#') + text);
    if (!color.isValid())
        return;
    for (ColorPickerWidget* picker : FPickers)
        picker->ShowColor(color);
    Fill(*sc, color);
}

void TfrmColorPickerV2::ShowSelected(const QColor& color) {
    Fill(*sc, color);
    eSelected->setText(QString::fromStdString(ColorToHex(color)));
}

void TfrmColorPickerV2::ShowUnderMouse(const QColor& color) {
    Fill(*uc, color);
    eMouseOver->setText(QString::fromStdString(ColorToHex(color)));
}

std::string TfrmColorPickerV2::ResultText(int result) const {
    return result == QDialog::Accepted ? eSelected->text().toStdString() : "x";
}

std::string PickColor(const QColor& color, QWidget* parent) {
    TfrmColorPickerV2 dialog(parent);
    dialog.SetCurrentColor(color);
    return dialog.ResultText(dialog.exec());
}
