#include "HtmlCaptionButton.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>

HtmlCaptionButton::HtmlCaptionButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

void HtmlCaptionButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    QTextDocument caption;
    caption.setDefaultFont(font());
    caption.setDocumentMargin(0);
    caption.setHtml(text());
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QSizeF size = caption.size();
    const QPointF origin(area.x() + (area.width() - size.width()) / 2,
                         area.y() + (area.height() - size.height()) / 2);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // Text without a colour of its own takes the button's text colour (the item's font colour).
    context.palette.setColor(QPalette::Text,
                             palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // A caption wider than the contents may use the button's padding, never its frame: the
    // layouts' buttons are small.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const QRect visible = rect().adjusted(frame, frame, -frame, -frame);
    context.clip = QRectF(visible).translated(-origin);
    painter.save();
    painter.setClipRect(visible);
    painter.translate(origin);
    caption.documentLayout()->draw(&painter, context);
    painter.restore();
}
