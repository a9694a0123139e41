#include "desktop/UrlLabel.h"

#include <QMouseEvent>

namespace platform::desktop {

UrlLabel::UrlLabel(QWidget* parent, UrlOpener open) : QLabel(parent), open_(std::move(open)) {
    setProperty("link", true);
    QPalette blue = palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
    setPalette(blue);
    setTextFormat(Qt::PlainText);
    ShowAsLink(true);
}

void UrlLabel::SetUrl(const QString& url, const QString& caption) {
    url_ = url;
    setText(caption.isEmpty() ? url : caption);
    // A caption without an address is plain text: nothing to click.
    ShowAsLink(!url.isEmpty());
}

void UrlLabel::ShowAsLink(bool link) {
    link_ = link;
    ApplyUnderline();
    setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void UrlLabel::ApplyUnderline() {
    if (font().underline() == link_)
        return;
    QFont underlined = font();
    underlined.setUnderline(link_);
    setFont(underlined);
}

bool UrlLabel::event(QEvent* event) {
    const bool handled = QLabel::event(event);
    // A skin applied again hands the label the font it had when the skin came, underline and
    // all, once it is polished: the label keeps its own.
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::FontChange: ApplyUnderline(); break;
    default: break;
    }
    return handled;
}

void UrlLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && open_ && !url_.isEmpty())
        open_(QUrl(url_));
    QLabel::mouseReleaseEvent(event);
}

} // namespace platform::desktop
