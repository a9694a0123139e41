// Single-colour symbols in the text colour of the control that shows them, through changes of
// skin: on a button, and on an action shown by a tool bar.
#include "TextColorIcons.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A black square on a clear ground, as the platform's symbols are drawn.
QIcon BlackSymbol() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter(&pixmap).fillRect(4, 4, 8, 8, Qt::black);
    return QIcon(pixmap);
}

QColor Middle(const QIcon& icon, QIcon::Mode mode) {
    return icon.pixmap(QSize(16, 16), mode).toImage().pixelColor(8, 8);
}

QColor Corner(const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage().pixelColor(0, 0); }

struct Skin {
    const char* styleSheet;
    QColor text;     // invalid: the built-in look's
    QColor disabled; // invalid: the built-in look's
};

const Skin kSkins[] = {
    {"QWidget { background-color: #2b2f36; color: #e6e6e6; } QWidget:disabled { color: #7a808a; }",
     QColor("#e6e6e6"), QColor("#7a808a")},
    {"QWidget { background-color: #eef4fa; color: #1c2b3a; } QWidget:disabled { color: #8a9aaa; }",
     QColor("#1c2b3a"), QColor("#8a9aaa")},
    {"", {}, {}},
};

// Applies each skin in turn and checks the symbol `shown` gives against the colours of `control`.
void CheckThroughSkins(QWidget& control, const std::function<QIcon()>& shown) {
    control.show();
    for (const Skin& skin : kSkins) {
        qApp->setStyleSheet(QString::fromLatin1(skin.styleSheet));
        QApplication::processEvents();
        const QColor text = skin.text.isValid() ? skin.text : control.palette().color(QPalette::Active, QPalette::ButtonText);
        const QColor disabled =
            skin.disabled.isValid() ? skin.disabled : control.palette().color(QPalette::Disabled, QPalette::ButtonText);
        EXPECT_EQ(Middle(shown(), QIcon::Normal).name(), text.name()) << skin.styleSheet;
        EXPECT_EQ(Middle(shown(), QIcon::Disabled).name(), disabled.name()) << skin.styleSheet;
        EXPECT_EQ(Corner(shown()).alpha(), 0) << "the ground stays clear";
    }
    qApp->setStyleSheet({});
}

} // namespace

TEST(TextColorIcons, AButtonsSymbolTakesItsTextColourUnderEachSkin) {
    QPushButton button(BlackSymbol(), QString());
    ShowIconInTextColor(button);
    CheckThroughSkins(button, [&] { return button.icon(); });
}

TEST(TextColorIcons, AnActionsSymbolTakesTheToolBarsTextColourUnderEachSkin) {
    QToolBar toolbar;
    auto* exit = toolbar.addAction(BlackSymbol(), QStringLiteral("Exit"));
    ShowIconInTextColor(*exit, toolbar);
    CheckThroughSkins(toolbar, [&] { return exit->icon(); });
}
