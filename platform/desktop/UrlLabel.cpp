#include "desktop/UrlLabel.h"

#include <QMouseEvent>

namespace platform::desktop {

UrlLabel::UrlLabel(QWidget* parent, UrlOpener open) : QLabel(parent), open_(std::move(open)) {
    setProperty("link", true);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette blue = palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
    setPalette(blue);
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
}

void UrlLabel::SetUrl(const QString& url, const QString& caption) {
    url_ = url;
    setText(caption.isEmpty() ? url : caption);
}

void UrlLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && open_ && !url_.isEmpty())
        open_(QUrl(url_));
    QLabel::mouseReleaseEvent(event);
}

} // namespace platform::desktop
