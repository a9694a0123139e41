// The colour picker dialog, offscreen.
#include "ColorPalette.h"
#include "ColorPickerDialog.h"
#include "ColorPickers.h"
#include "PickerFollowCheck.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs PickColor and lets `act` work the dialog once it is shown.
std::string PickWith(const QColor& start, std::function<void(TfrmColorPickerV2&)> act) {
    // A zero-delay single shot runs `act` from the event loop the modal dialog enters inside
    // PickColor, when activeModalWidget is that dialog; ASSERT_NE there returns only from the
    // lambda.
    QTimer::singleShot(0, [act] {
        auto* dialog = dynamic_cast<TfrmColorPickerV2*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
    // The result is the chosen hex text, "" for no colour and "x" for cancel or close, as the
    // tests below show.
    return PickColor(start);
}

void ClickOk(TfrmColorPickerV2& dialog) {
    QTest::mouseClick(dialog.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

TEST(ColorPickerTest, PureRedAndOkGivesFF0000) {
    EXPECT_EQ(PickWith(QColor(255, 0, 0), ClickOk), "FF0000");
    // The result is six upper-case digits, e.g. (0x12, 0x34, 0x56) gives "123456".
    EXPECT_EQ(PickWith(QColor(0x12, 0x34, 0x56), ClickOk), "123456");
}

TEST(ColorPickerTest, AnEmptiedBoxGivesNoColourAndCancelGivesX) {
    EXPECT_EQ(PickWith(Qt::red, [](TfrmColorPickerV2& dialog) {
                  dialog.eSelected->clear();
                  ClickOk(dialog);
              }),
              "");
    EXPECT_EQ(PickWith(Qt::red, [](TfrmColorPickerV2& dialog) {
                  QTest::mouseClick(dialog.Buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
              }),
              "x");
    // Closing the window gives the same "x" as Cancel.
    EXPECT_EQ(PickWith(Qt::red, [](TfrmColorPickerV2& dialog) { dialog.close(); }), "x");
}

// An item without a colour opens at "no colour", and OK without a pick keeps it so.
TEST(ColorPickerTest, NoColourOpensAsNoColourAndOkKeepsIt) {
    // A transparent colour and an invalid QColor both open with an empty box showing the "no
    // colour" placeholder and OK enabled.
    for (const QColor& start : {QColor(Qt::transparent), QColor()}) {
        EXPECT_EQ(PickWith(start, [](TfrmColorPickerV2& dialog) {
                      EXPECT_EQ(dialog.eSelected->text(), "");
                      EXPECT_EQ(dialog.eSelected->placeholderText(), "no colour");
                      EXPECT_TRUE(dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
                      ClickOk(dialog);
                  }),
                  "");
    }
    EXPECT_EQ(PickWith(Qt::transparent, [](TfrmColorPickerV2& dialog) {
                  QTest::keyClicks(dialog.eSelected, QStringLiteral("00FF00"));
                  ClickOk(dialog);
              }),
              "00FF00");
}

// The box drops the non-hex "g" from "00ff7g0", giving "00ff70", and keeps lower case; OK is
// disabled for three digits and enabled for six.
TEST(ColorPickerTest, TypedTextIsReturnedAsTypedAndOnlySixDigitsOrNothingPass) {
    EXPECT_EQ(PickWith(Qt::red, [](TfrmColorPickerV2& dialog) {
                  dialog.eSelected->clear();
                  QTest::keyClicks(dialog.eSelected, QStringLiteral("00ff7g0"));
                  EXPECT_EQ(dialog.eSelected->text(), QStringLiteral("00ff70"));
                  ClickOk(dialog);
              }),
              "00ff70");
    TfrmColorPickerV2 dialog;
    dialog.eSelected->setText(QStringLiteral("ABC"));
    EXPECT_FALSE(dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
    dialog.eSelected->setText(QStringLiteral("ABCDEF"));
    EXPECT_TRUE(dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
}

// The HSL picker on page 0 is set to red, but the later click on the palette (page 2) decides the
// result.
TEST(ColorPickerTest, TheLastPickOnAnyPageWinsAndTheMouseColourIsShown) {
    TfrmColorPickerV2 dialog;
    dialog.HSLColorPicker1->SetSelectedColor(Qt::red);
    dialog.show();
    dialog.PageControl1->setCurrentIndex(2);
    QWidget* palette = dialog.mbColorPalette1;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Entry 13 (row 2, column 2) of the 12-column grid.
    const int side = std::min((palette->width() - 8) / kPaletteColumns, (palette->height() - 8) / 22);
    const QPoint entry(4 + side + side / 2, 4 + side + side / 2);
    QTest::mouseMove(palette, entry);
    // Besides QTest::mouseMove, a buttonless MouseMove event is sent straight to the palette so it
    // updates eMouseOver.
    QMouseEvent move(QEvent::MouseMove, entry, palette->mapToGlobal(entry), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(palette, &move);
    EXPECT_EQ(dialog.eMouseOver->text(), QStringLiteral("330033"));
    QTest::mouseClick(palette, Qt::LeftButton, {}, entry);
    EXPECT_EQ(dialog.eSelected->text(), QStringLiteral("330033"));
    // ResultText gives the selected text when accepted and "x" when rejected.
    EXPECT_EQ(dialog.ResultText(QDialog::Accepted), "330033");
    EXPECT_EQ(dialog.ResultText(QDialog::Rejected), "x");
    // The palette's tooltip includes the hex of the entry under the mouse.
    EXPECT_NE(palette->toolTip().indexOf(QStringLiteral("Hex: 330033")), -1);
}

TEST(ColorPickerTest, EveryPageChoosesAColourWithTheMouse) {
    TfrmColorPickerV2 dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (int page = 0; page < dialog.PageControl1->count(); ++page) {
        dialog.PageControl1->setCurrentIndex(page);
        QWidget* picker = dialog.PageControl1->currentWidget();
        dialog.eSelected->clear();
        // Inside every field: the middle of the field left of the bar, or on the ring.
        const int side = std::min(picker->width(), picker->height()) - 8;
        const QPoint at = page == 5 ? QPoint(picker->width() / 2 + side * 42 / 100, picker->height() / 2)
                                    : QPoint((picker->width() - 32) / 2, picker->height() / 2);
        QTest::mouseClick(picker, Qt::LeftButton, {}, at);
        // A click inside any field must produce a full six-digit colour.
        EXPECT_EQ(dialog.eSelected->text().size(), 6) << page;
    }
}

// Puts each problem on its own indented line for the failure message.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += "\n  " + line;
    return text;
}

// Each picker shows the colour the dialog opens at: its marker inside its shape on that colour,
// its bar drawn for it (once, only the first page did; the others kept their markers in the
// corner, outside the shape, and their bars green or white).
TEST(ColorPickerTest, EveryPickerShowsTheColourTheDialogOpensAt) {
    TfrmColorPickerV2 dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const QColor color : {QColor(0xFF, 0, 0), QColor(0x3A, 0x7F, 0xC4), QColor(0xE7, 0xF0, 0xF8),
                               QColor(0x20, 0x60, 0x18), QColor(0x80, 0x80, 0x80), QColor(0xFF, 0xFF, 0)}) {
        dialog.SetCurrentColor(color);
        EXPECT_EQ(dialog.eSelected->text().toStdString(), ColorToHex(color));
        for (ColorPickerWidget* picker : dialog.Pickers())
            EXPECT_EQ(picker->SelectedColor(), color);
        // PickerProblems checks how each picker draws the colour, beyond SelectedColor; an empty
        // list means none found.
        const auto problems = pickercheck::PickerProblems(dialog, color);
        EXPECT_TRUE(problems.empty()) << pickercheck::Text(color) << Lines(problems);
    }
}

TEST(ColorPickerTest, APickOnOnePageMovesEveryOtherPickerToIt) {
    TfrmColorPickerV2 dialog;
    dialog.SetCurrentColor(Qt::red);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* hexagon = dynamic_cast<FieldColorPicker*>(dialog.HexaColorPicker1);
    dialog.PageControl1->setCurrentWidget(hexagon);
    // Lets the page switch lay out the hexagon before its geometry is read below.
    QApplication::processEvents();
    // Half way from the middle of the hexagon towards its lower left.
    const QPoint middle((hexagon->width() - 32) / 2, hexagon->height() / 2);
    const QPoint at = middle + QPoint(-30, 30);
    // The click must land inside the hexagon for it to pick a colour.
    ASSERT_TRUE(hexagon->InShape(at));
    QTest::mouseClick(hexagon, Qt::LeftButton, {}, at);
    const QColor picked = hexagon->SelectedColor();
    // The pick must differ from the starting red, or the checks below would pass unchanged.
    EXPECT_NE(picked, QColor(Qt::red));
    EXPECT_EQ(dialog.eSelected->text().toStdString(), ColorToHex(picked));
    for (ColorPickerWidget* picker : dialog.Pickers())
        EXPECT_EQ(picker->SelectedColor(), picked);
    const auto problems = pickercheck::PickerProblems(dialog, picked);
    EXPECT_TRUE(problems.empty()) << Lines(problems);

    // A colour typed whole moves them too, and the text stays as typed.
    dialog.eSelected->clear();
    // Six typed digits move every picker without OK, and the box keeps the lower case as typed.
    QTest::keyClicks(dialog.eSelected, QStringLiteral("3a7fc4"));
    EXPECT_EQ(dialog.eSelected->text(), QStringLiteral("3a7fc4"));
    for (ColorPickerWidget* picker : dialog.Pickers())
        EXPECT_EQ(picker->SelectedColor(), QColor(0x3A, 0x7F, 0xC4));
}

// The colour passed to PickColor is already selected on every page when the dialog appears.
TEST(ColorPickerTest, PickColorOpensEveryPageAtTheGivenColour) {
    const QColor given(0x12, 0x99, 0x56);
    PickWith(given, [&](TfrmColorPickerV2& dialog) {
        for (ColorPickerWidget* picker : dialog.Pickers())
            EXPECT_EQ(picker->SelectedColor(), given);
        ClickOk(dialog);
    });
}

// Each of the six tabs lies inside the tab bar and is at least as wide as its text.
TEST(ColorPickerTest, TheSixPageTabsFitSideBySide) {
    TfrmColorPickerV2 dialog;
    dialog.show();
    QTabBar* tabs = dialog.PageControl1->tabBar();
    ASSERT_EQ(tabs->count(), 6);
    QApplication::processEvents();
    for (int index = 0; index < tabs->count(); ++index) {
        const QRect tab = tabs->tabRect(index);
        EXPECT_TRUE(tabs->rect().contains(tab)) << tabs->tabText(index).toStdString();
        EXPECT_GE(tab.width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(index)))
            << tabs->tabText(index).toStdString();
    }
    // No scroll arrows: they are tool buttons of the tab bar, shown only when tabs overflow.
    for (const QToolButton* arrow : tabs->findChildren<QToolButton*>())
        EXPECT_FALSE(arrow->isVisible());
}

} // namespace
