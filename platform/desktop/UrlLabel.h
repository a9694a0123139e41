#pragma once
// A caption that shows an address, underlined, and opens it when clicked.
//
// Its colour is link blue in the built-in look; a skin colours it through the selector
// QLabel[link="true"], so that a dark skin can keep it readable.

#include "desktop/ShellOpen.h"

#include <QLabel>

namespace platform::desktop {

class UrlLabel : public QLabel {
public:
    UrlLabel(QWidget* parent, UrlOpener open);

    // Shows `caption` (the address itself when empty) and opens `url` when clicked; without an
    // address the caption shows as plain text.
    void SetUrl(const QString& url, const QString& caption = {});
    const QString& Url() const noexcept { return url_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ShowAsLink(bool link);
    void ApplyUnderline();

    bool link_ = true;
    UrlOpener open_;
    QString url_;
};

} // namespace platform::desktop
