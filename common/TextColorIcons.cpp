#include "TextColorIcons.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace {

constexpr int kSizesOfAnIconWithoutSizes[] = {16, 24, 32};

QPixmap InColor(const QPixmap& shape, const QColor& color) {
    QImage image = shape.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap colored = QPixmap::fromImage(image);
    colored.setDevicePixelRatio(shape.devicePixelRatio());
    return colored;
}

QIcon InTextColor(const QIcon& shape, const QPalette& palette) {
    QList<QSize> sizes = shape.availableSizes();
    if (sizes.isEmpty())
        for (const int side : kSizesOfAnIconWithoutSizes)
            sizes << QSize(side, side);
    QIcon colored;
    for (const QSize& size : sizes) {
        const QPixmap pixmap = shape.pixmap(size);
        colored.addPixmap(InColor(pixmap, palette.color(QPalette::Active, QPalette::ButtonText)), QIcon::Normal);
        colored.addPixmap(InColor(pixmap, palette.color(QPalette::Disabled, QPalette::ButtonText)),
                          QIcon::Disabled);
    }
    return colored;
}

// Lives as a child of the watched control: colours the icon again whenever the control's
// palette or style changes (a skin is applied by a new application style sheet).
class IconColorKeeper final : public QObject {
public:
    IconColorKeeper(QWidget& watched, QIcon shape, std::function<void(const QIcon&)> apply)
        : QObject(&watched), watched_(watched), shape_(std::move(shape)), apply_(std::move(apply)) {
        watched.installEventFilter(this);
        Recolor();
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == &watched_ &&
            (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
            Recolor();
        return false;
    }

private:
    void Recolor() {
        const QColor text = watched_.palette().color(QPalette::Active, QPalette::ButtonText);
        const QColor disabled = watched_.palette().color(QPalette::Disabled, QPalette::ButtonText);
        if (text == lastText_ && disabled == lastDisabled_)
            return;
        lastText_ = text;
        lastDisabled_ = disabled;
        apply_(InTextColor(shape_, watched_.palette()));
    }

    QWidget& watched_;
    QIcon shape_;
    std::function<void(const QIcon&)> apply_;
    QColor lastText_;
    QColor lastDisabled_;
};

} // namespace

void ShowIconInTextColor(QAbstractButton& button) {
    new IconColorKeeper(button, button.icon(), [&button](const QIcon& icon) { button.setIcon(icon); });
}

void ShowIconInTextColor(QAction& action, QWidget& shownOn) {
    // The keeper belongs to the tool bar, which the action may outlive.
    QPointer<QAction> target(&action);
    new IconColorKeeper(shownOn, action.icon(), [target](const QIcon& icon) {
        if (target)
            target->setIcon(icon);
    });
}
