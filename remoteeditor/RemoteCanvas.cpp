#include "RemoteCanvas.h"

#include "HtmlCaptionButton.h"
#include "HtmlColor.h"
#include "RemoteLayout.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <filesystem>

namespace {

constexpr const char* kTag = "itemId";
constexpr const char* kKind = "itemKind";

std::optional<QColor> ToQColor(const std::string& text) {
    const auto color = HexToColor(text);
    if (!color)
        return std::nullopt;
    return QColor(*color & 0xFF, (*color >> 8) & 0xFF, (*color >> 16) & 0xFF);
}

} // namespace

int ItemTag(const QWidget& control) { return control.property(kTag).toInt(); }

RemoteItemType ItemKind(const QWidget& control) {
    return static_cast<RemoteItemType>(control.property(kKind).toInt());
}

QFont ItemFont(const QFont& base, const std::string& name, int size, int style) {
    QFont font = base;
    if (!name.empty())
        font.setFamily(QString::fromStdString(name));
    if (size > 0)
        font.setPointSize(size);
    if (style >= 0) {
        font.setBold(style & 1);
        font.setItalic(style & 2);
        font.setUnderline(style & 4);
        font.setStrikeOut(style & 8);
    }
    return font;
}

int FontStyleBits(const QFont& font) {
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
           (font.strikeOut() ? 8 : 0);
}

void ApplyItemColor(QWidget& control, const std::string& text) {
    const auto color = ToQColor(text);
    QPalette palette = control.palette();
    const QPalette standard = QApplication::palette(&control);
    if (qobject_cast<QLabel*>(&control) != nullptr) {
        control.setAutoFillBackground(color.has_value());
        palette.setColor(QPalette::Window, color.value_or(standard.color(QPalette::Window)));
    } else if (qobject_cast<QLineEdit*>(&control) != nullptr) {
        palette.setColor(QPalette::Base, color.value_or(standard.color(QPalette::Base)));
    } else if (qobject_cast<QPushButton*>(&control) != nullptr) {
        palette.setColor(QPalette::Button, color.value_or(standard.color(QPalette::Button)));
    }
    control.setPalette(palette);
}

void ApplyItemFontColor(QWidget& control, const std::string& text) {
    const auto color = ToQColor(text);
    if (!color)
        return;
    QPalette palette = control.palette();
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, *color);
    control.setPalette(palette);
}

RemoteCanvas::RemoteCanvas(QWidget* parent) : QWidget(parent) {
    Image1 = new QLabel(this);
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Image1->move(0, 0);
}

void RemoteCanvas::LoadBackground(const std::string& file) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        return;
    const QPixmap picture(QString::fromStdString(file));
    if (picture.isNull())
        return;
    Image1->setPixmap(picture);
    Image1->resize(picture.size());
    setMinimumSize(Image1->size());
}

QWidget* RemoteCanvas::CreateItemControl(const RemoteItemView& item) {
    QWidget* control = nullptr;
    const QRect bounds(item.left, item.top, item.width, item.height);
    switch (RemoteItemTypeOf(item.type)) {
    case RemoteItemType::Button: {
        auto* button = new HtmlCaptionButton(QString::fromStdString(item.text), this);
        button->setGeometry(bounds);
        button->setFont(ItemFont(button->font(), item.fontName, item.fontSize, item.fontStyle));
        control = button;
        break;
    }
    case RemoteItemType::Label: {
        auto* label = new QLabel(QString::fromStdString(item.text), this);
        label->setTextFormat(Qt::PlainText); // a label's caption is text, markup and all
        label->setGeometry(bounds);
        label->setFont(ItemFont(label->font(), item.fontName, item.fontSize, item.fontStyle));
        label->adjustSize();
        control = label;
        break;
    }
    case RemoteItemType::Image:
    case RemoteItemType::Chbtn: {
        auto* picture = new QLabel(this);
        picture->setGeometry(bounds);
        std::error_code ec;
        if (!item.picture.empty() && std::filesystem::is_regular_file(item.picture, ec)) {
            const QPixmap pixmap(QString::fromStdString(item.picture));
            if (!pixmap.isNull()) {
                picture->setPixmap(pixmap);
                picture->resize(pixmap.size());
            }
        }
        control = picture;
        break;
    }
    case RemoteItemType::Chan: {
        auto* edit = new QLineEdit(this);
        edit->setGeometry(bounds);
        edit->setFont(ItemFont(edit->font(), item.fontName, item.fontSize, item.fontStyle));
        edit->setReadOnly(true);
        control = edit;
        break;
    }
    case RemoteItemType::Other: return nullptr;
    }
    control->setProperty(kTag, item.id);
    control->setProperty(kKind, static_cast<int>(RemoteItemTypeOf(item.type)));
    if (!item.color.empty())
        ApplyItemColor(*control, item.color);
    ApplyItemFontColor(*control, item.fontColor);
    control->installEventFilter(this);
    control->show();
    if (RemoteItemTypeOf(item.type) == RemoteItemType::Label)
        control->raise();
    return control;
}

bool RemoteCanvas::eventFilter(QObject* watched, QEvent* event) {
    auto* control = qobject_cast<QWidget*>(watched);
    if (control == nullptr || control->parentWidget() != this)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        FDragged = control;
        FDragOffset = mouse->position().toPoint();
        FMoved = false;
        // A key dragged over others is laid on top of them, where it stays after the drop.
        control->raise();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (FDragged != control || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPoint to = control->mapToParent(mouse->position().toPoint()) - FDragOffset;
        control->move(to.x(), to.y());
        FMoved = true;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (FDragged != control)
            return false;
        FDragged = nullptr;
        if (FMoved && OnEndDock)
            OnEndDock(*control);
        return true;
    }
    case QEvent::ContextMenu: {
        const RemoteItemType kind = ItemKind(*control);
        if (OnContextMenu && (kind == RemoteItemType::Label || kind == RemoteItemType::Button))
            OnContextMenu(*control, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    default: return false;
    }
}
