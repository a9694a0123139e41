#include "CompactTabWidget.h"

#include <QStyle>
#include <QTabBar>

namespace {

class CompactTabBar final : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override {
        QSize hint = QTabBar::tabSizeHint(index);
        hint.rwidth() -= style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this) / 2;
        return hint;
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
};

} // namespace

CompactTabWidget::CompactTabWidget(QWidget* parent) : QTabWidget(parent) {
    setTabBar(new CompactTabBar);
    tabBar()->setElideMode(Qt::ElideNone);
}
