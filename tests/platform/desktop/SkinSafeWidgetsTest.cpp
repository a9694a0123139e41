// The window helpers that keep working under an application style sheet (a skin): colours a
// program sets on a control, the address label, the status bar whose messages wrap, fixed
// frames, centring and the hint pause.
#include "desktop/HintPause.h"
#include "desktop/OwnColors.h"
#include "desktop/UrlLabel.h"
#include "desktop/WindowFrame.h"
#include "desktop/WrappingStatusBar.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Dark backgrounds and light text for every widget, and a link colour only for labels whose
// property link is "true"; the address-label test reads that #8ab8f0 back.
const QString kSkin = QStringLiteral(
    "QWidget { background-color: #2b2f36; color: #e6e6e6; }"
    " QPushButton { background-color: #3a404a; border: 1px solid #555c68; }"
    " QLabel[link=\"true\"] { color: #8ab8f0; }");

// The application style sheet for one test.
class Skinned : public ::testing::Test {
protected:
    void SetUp() override { qApp->setStyleSheet(kSkin); }
    // Cleared after each test, so tests outside this fixture see the built-in look, such as the
    // pure blue link colour.
    void TearDown() override { qApp->setStyleSheet({}); }
};

// The centre pixel of the widget as drawn, which shows what the skin let through, not just the
// palette.
QColor MiddleOf(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST_F(Skinned, OwnColoursAreDrawnOverTheSkinAndCanBeTakenBack) {
    // Each control is owned by a unique_ptr for one turn and deleted at its end.
    for (QWidget* control : std::initializer_list<QWidget*>{new QPushButton, new QLabel, new QFrame}) {
        std::unique_ptr<QWidget> owned(control);
        control->resize(60, 20);
        // Background red, text left unset.
        platform::desktop::SetOwnColors(*control, {QColor(0xFF, 0, 0), std::nullopt});
        EXPECT_EQ(MiddleOf(*control), QColor(0xFF, 0, 0)) << control->metaObject()->className();
        EXPECT_EQ(control->palette().color(QPalette::Button), QColor(0xFF, 0, 0));

        // The background set before comes back from OwnColorsOf, so changing only the text keeps
        // it.
        auto colors = platform::desktop::OwnColorsOf(*control);
        colors.text = QColor(0, 0, 0xFF);
        platform::desktop::SetOwnColors(*control, colors);
        EXPECT_EQ(MiddleOf(*control), QColor(0xFF, 0, 0)); // the background stays
        EXPECT_EQ(control->palette().color(QPalette::WindowText), QColor(0, 0, 0xFF));

        // Empty colours take both back: the skin is drawn again and no background is stored.
        platform::desktop::SetOwnColors(*control, {});
        EXPECT_NE(MiddleOf(*control), QColor(0xFF, 0, 0));
        EXPECT_FALSE(platform::desktop::OwnColorsOf(*control).background.has_value());
    }
}

TEST_F(Skinned, AnAddressLabelTakesTheSkinsLinkColourAndOpensItsAddress) {
    std::vector<QUrl> opened;
    // The opener records each address instead of opening it.
    platform::desktop::UrlLabel label(nullptr, [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    // Address and caption differ; the label shows the caption.
    label.SetUrl(QStringLiteral("mailto:someone@example.org"), QStringLiteral("someone@example.org"));
    label.resize(200, 20);
    label.ensurePolished();
    EXPECT_EQ(label.text(), "someone@example.org");
    // ensurePolished applies the style sheet, so the colour comes from the skin's link rule.
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0x8a, 0xb8, 0xf0));
    EXPECT_TRUE(label.font().underline());

    // A right click opens nothing; only the left click does, once.
    QTest::mouseClick(&label, Qt::RightButton);
    EXPECT_TRUE(opened.empty());
    QTest::mouseClick(&label, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("mailto:someone@example.org")));
}

// The skin applied again (as a program does at its start) handed the label back the underline
// it had when the skin came, once it was shown.
TEST_F(Skinned, ACaptionWithoutAnAddressStaysPlainTextWhenTheSkinIsAppliedAgain) {
    QWidget window;
    auto* label = new platform::desktop::UrlLabel(&window, nullptr);
    // A skin one space different is set first, so setting kSkin later is a real change of the
    // application style sheet while the label is shown.
    qApp->setStyleSheet(kSkin + QLatin1Char(' '));
    // No address: plain text, no underline, arrow cursor.
    label->SetUrl({}, QStringLiteral("unknown"));
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(label->text(), "unknown");
    EXPECT_FALSE(label->font().underline());
    EXPECT_EQ(label->cursor().shape(), Qt::ArrowCursor);
    qApp->setStyleSheet(kSkin);
    QApplication::processEvents();
    EXPECT_FALSE(label->font().underline());

    // An address makes it a link again: underline and pointing hand.
    label->SetUrl(QStringLiteral("http://10.1.2.3:8888"));
    EXPECT_TRUE(label->font().underline());
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
}

// A message wider than the bar wraps, the bar grows to hold its lines while it shows, and goes
// back to its height when it is gone; the window's other parts make room for it.
TEST_F(Skinned, AStatusBarMessageWrapsAndTheBarGrowsForIt) {
    QMainWindow window;
    auto* bar = new platform::desktop::WrappingStatusBar;
    window.setStatusBar(bar);
    window.setCentralWidget(new QWidget);
    auto* panel = new QLabel(QStringLiteral("Port: 8888"));
    auto* hiddenPanel = new QLabel(QStringLiteral("hidden by the program"));
    bar->addWidget(panel);
    bar->addWidget(hiddenPanel);
    // A panel the program hid must still be hidden after the message goes.
    hiddenPanel->hide();
    window.resize(200, 300);
    window.show();
    QApplication::processEvents();
    const int usual = bar->height();

    bar->showMessage(QStringLiteral("short"));
    QApplication::processEvents();
    EXPECT_EQ(bar->height(), usual);

    const QString notice = QStringLiteral("Ostrel shows its window on VNC port 5986, and more besides");
    // At a window width of 200 the notice must be wider than the message area, or the test proves
    // nothing about wrapping.
    ASSERT_GT(bar->fontMetrics().horizontalAdvance(notice), bar->MessageRect().width()) << "the notice needs two lines";
    bar->showMessage(notice, 60000);
    QApplication::processEvents();
    const QRect room = bar->MessageRect();
    // The height the notice needs word-wrapped at the area's width, with 10000 leaving the height
    // open.
    const QRect needed = bar->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, notice);
    EXPECT_GT(bar->height(), usual);
    EXPECT_LE(needed.height(), room.height());
    // The central widget ends right above the bar, so the window gave the bar its room.
    EXPECT_EQ(window.centralWidget()->geometry().bottom() + 1, bar->geometry().top());
    // What is drawn: text on the lines below the first one too.
    const QImage image = bar->grab().toImage();
    // Sampled near the right edge at mid-height, where no text is expected.
    const QColor background = image.pixelColor(bar->width() - 2, bar->height() / 2);
    int inkBelowTheFirstLine = 0;
    // Counts pixels that differ from the background in the lower half of the message area; more
    // than ten means a second line was drawn.
    for (int y = bar->height() / 2 + 1; y < bar->height(); ++y)
        for (int x = room.left(); x < room.right(); ++x)
            inkBelowTheFirstLine += image.pixelColor(x, y) != background;
    EXPECT_GT(inkBelowTheFirstLine, 10);
    // The bar's widgets stay out of the way while messages of other lengths follow.
    bar->showMessage(notice + QStringLiteral(" and a third line for the bar to grow once more"), 60000);
    QApplication::processEvents();
    EXPECT_TRUE(panel->isHidden());

    // Clearing restores the height and the panel, but not the panel the program hid.
    bar->clearMessage();
    QApplication::processEvents();
    EXPECT_EQ(bar->height(), usual);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(hiddenPanel->isHidden());
}

TEST(UrlLabel, IsLinkBlueInTheBuiltInLookAndDoesNothingWithoutAnAddress) {
    int opened = 0;
    // Without an address a click never calls the opener, so the count stays 0.
    platform::desktop::UrlLabel label(nullptr, [&](const QUrl&) { return ++opened > 0; });
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 0xFF));
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(opened, 0);
}

TEST(WindowFrame, AFixedWindowHasNoMaximiseButtonAndADialogNoMinimiseButton) {
    QMainWindow main;
    // Minimum and maximum both become the size; only the maximise button goes, while
    // CustomizeWindowHint keeps the chosen buttons in force.
    platform::desktop::FixWindowSize(main, QSize(300, 200));
    EXPECT_EQ(main.minimumSize(), QSize(300, 200));
    EXPECT_EQ(main.maximumSize(), QSize(300, 200));
    EXPECT_FALSE(main.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(main.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(main.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(main.windowFlags() & Qt::CustomizeWindowHint);

    QDialog dialog;
    platform::desktop::FixWindowSize(dialog, QSize(100, 80));
    // The dialog keeps its window type, has neither minimise nor maximise button, and takes the
    // size.
    EXPECT_EQ((dialog.windowFlags() & Qt::WindowType_Mask), Qt::Dialog);
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(dialog.size(), QSize(100, 80));
}

TEST(WindowFrame, CentresAWindowOnItsScreen) {
    QWidget window;
    window.resize(320, 240);
    platform::desktop::CentreOnScreen(window);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offset = QRect(window.pos(), window.size()).center() - area.center();
    // Up to 2 pixels off, as centres of even-sized rectangles round.
    EXPECT_LE(offset.manhattanLength(), 2);
    EXPECT_TRUE(window.testAttribute(Qt::WA_Moved)); // a dialog keeps the place, not its parent's centre
}

// Sends the event that shows a control's hint.
void Hover(QWidget& control) {
    // A tooltip event at (1,1) inside the control with its matching global position.
    QHelpEvent hint(QEvent::ToolTip, QPoint(1, 1), control.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&control, &hint);
}

TEST(HintHidePause, ReachesEveryControlWithoutAPauseOfItsOwnWhileItLives) {
    QWidget window;
    auto* plain = new QLabel(QStringLiteral("a"), &window);
    plain->setToolTip(QStringLiteral("hint"));
    auto* own = new QLabel(QStringLiteral("b"), &window);
    own->setToolTip(QStringLiteral("longer hint"));
    // A duration of its own, which the pause must keep.
    own->setToolTipDuration(14000);
    {
        auto* pause = new platform::desktop::HintHidePause(4500, &window);
        // Made after the pause, yet it is reached too, since the duration is set when its hint is
        // asked for.
        auto* later = new QLabel(QStringLiteral("c"), &window); // made after the pause
        later->setToolTip(QStringLiteral("hint"));
        for (QWidget* control : {static_cast<QWidget*>(plain), static_cast<QWidget*>(own),
                                 static_cast<QWidget*>(later)})
            Hover(*control);
        EXPECT_EQ(plain->toolTipDuration(), 4500);
        EXPECT_EQ(own->toolTipDuration(), 14000);
        EXPECT_EQ(later->toolTipDuration(), 4500);
        // Once the pause is gone, new controls keep Qt's default of -1, where the hint's length
        // decides how long it shows.
        delete pause;
    }
    auto* after = new QLabel(QStringLiteral("d"), &window);
    after->setToolTip(QStringLiteral("hint"));
    Hover(*after);
    EXPECT_EQ(after->toolTipDuration(), -1);
}

} // namespace
