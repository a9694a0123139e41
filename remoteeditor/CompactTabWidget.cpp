#include "CompactTabWidget.h"

#include <QStyle>
#include <QTabBar>

CompactTabWidget::CompactTabWidget(QWidget* parent) : QTabWidget(parent) {
    // The padding is the tab bar's own style-sheet rule rather than a narrower tab: the style
    // then sizes each tab and places its caption inside the same padding, under every skin.
    // The usual padding is half the style's tab spacing on either side.
    QTabBar* bar = tabBar();
    const int sidePadding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar) / 4;
    const int endPadding = bar->style()->pixelMetric(QStyle::PM_TabBarTabVSpace, nullptr, bar) / 2;
    bar->setStyleSheet(QStringLiteral("QTabBar::tab { padding: %1px %2px; }").arg(endPadding).arg(sidePadding));
    bar->setElideMode(Qt::ElideNone);
}
