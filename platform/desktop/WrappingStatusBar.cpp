#include "desktop/WrappingStatusBar.h"

#include <QPainter>
#include <QSizeGrip>
#include <QStyleOption>

namespace platform::desktop {

namespace {

// The usual bar leaves 6 pixels before a message and 12 after it.
constexpr int kLeftMargin = 6;
constexpr int kRightMargin = 12;
// Above and below the lines of a message that needs more than one.
constexpr int kVerticalMargin = 2;
constexpr int kTextFlags = Qt::AlignLeading | Qt::AlignVCenter | Qt::TextWordWrap;

} // namespace

WrappingStatusBar::WrappingStatusBar(QWidget* parent) : QStatusBar(parent) {
    connect(this, &QStatusBar::messageChanged, this, [this] {
        HideWidgetsUnderMessage();
        FitMessage();
    });
}

void WrappingStatusBar::HideWidgetsUnderMessage() {
    if (currentMessage().isEmpty()) {
        for (const QPointer<QWidget>& widget : FHidden)
            if (widget)
                widget->show();
        FHidden.clear();
        return;
    }
    // The usual bar hides its widgets under a message but lets them show again when it lays
    // them out anew, as it does when the bar grows for a message of more lines: they stay
    // hidden until the message is gone.
    for (QWidget* widget : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Skipped: the grip, and what the program (or this bar) hid itself.
        if (qobject_cast<QSizeGrip*>(widget) != nullptr ||
            (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            continue;
        widget->hide();
        FHidden.emplace_back(widget);
    }
}

QRect WrappingStatusBar::MessageRect() const {
    return QRect(kLeftMargin, 0, std::max(0, width() - kLeftMargin - kRightMargin), height());
}

void WrappingStatusBar::FitMessage() {
    const QString message = currentMessage();
    if (message.isEmpty()) {
        setMinimumHeight(0);
        return;
    }
    const QRect room = MessageRect();
    const int needed = fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000), kTextFlags, message).height();
    // One line keeps the bar's usual height.
    setMinimumHeight(std::max(QStatusBar::sizeHint().height(), needed + 2 * kVerticalMargin));
    update();
}

void WrappingStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    if (!currentMessage().isEmpty())
        FitMessage();
}

void WrappingStatusBar::paintEvent(QPaintEvent* event) {
    if (currentMessage().isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    // While a message shows the bar's widgets are hidden: the panel and the message alone.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    painter.setPen(palette().windowText().color());
    painter.drawText(MessageRect(), kTextFlags, currentMessage());
}

} // namespace platform::desktop
