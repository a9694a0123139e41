#include "RemoteCanvas.h"

#include "HtmlCaptionButton.h"
#include "HtmlColor.h"
#include "RemoteLayout.h"

#include "desktop/OwnColors.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

namespace {

constexpr const char* kTag = "itemId";
constexpr const char* kKind = "itemKind";
// Layouts were drawn for a narrow 8-point sans serif; the first of these that is installed.
const QStringList kDefaultKeyFamilies = {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                                         QStringLiteral("Arial")};
constexpr int kDefaultKeyPointSize = 8;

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

// The item's colours go through the control's own colours, so that a skin cannot paint over
// them; without a colour a label stays transparent (the canvas's rule) and the other controls
// take the skin's colour.
void ApplyItemColor(QWidget& control, const std::string& text) {
    const auto color = ToQColor(text);
    auto colors = platform::desktop::OwnColorsOf(control);
    colors.background = color;
    platform::desktop::SetOwnColors(control, colors);
    // After the style sheet, whose polish resets it.
    if (qobject_cast<QLabel*>(&control) != nullptr)
        control.setAutoFillBackground(color.has_value());
}

namespace {

// A gradient's colour half way along it.
QColor MiddleOf(const QGradient& gradient) {
    const QGradientStops stops = gradient.stops();
    if (stops.isEmpty())
        return {};
    const auto after = std::find_if(stops.begin(), stops.end(), [](const QGradientStop& stop) { return stop.first >= 0.5; });
    if (after == stops.begin())
        return after->second;
    if (after == stops.end())
        return stops.back().second;
    const QGradientStop& before = *(after - 1);
    const double share = (0.5 - before.first) / std::max(1e-9, after->first - before.first);
    const auto mix = [share](float a, float b) { return a + (b - a) * float(share); };
    return QColor::fromRgbF(mix(before.second.redF(), after->second.redF()),
                            mix(before.second.greenF(), after->second.greenF()),
                            mix(before.second.blueF(), after->second.blueF()));
}

} // namespace

QColor ShownItemColor(const QWidget& control, QPalette::ColorRole role) {
    const auto own = platform::desktop::OwnColorsOf(control);
    if (const auto& color = role == QPalette::WindowText ? own.text : own.background)
        return *color;
    // A skin's shaded fill has no colour of its own (its brush's colour is black).
    const QBrush& brush = control.palette().brush(role);
    if (const QGradient* gradient = brush.gradient())
        return MiddleOf(*gradient);
    return brush.color();
}

void ApplyItemFontColor(QWidget& control, const std::string& text) {
    const auto color = ToQColor(text);
    if (!color)
        return;
    auto colors = platform::desktop::OwnColorsOf(control);
    colors.text = color;
    platform::desktop::SetOwnColors(control, colors);
}

RemoteCanvas::RemoteCanvas(QWidget* parent) : QWidget(parent) {
    // The keys of a layout are drawn at their stored sizes (a new button is 60 x 20), so they
    // start from the layout's small default font (set on each key: a style sheet stops fonts
    // passing to children) and take no skin padding; a label without a colour of its own
    // shows the picture behind it.
    QFont keys = font();
    keys.setFamilies(kDefaultKeyFamilies);
    keys.setPointSize(kDefaultKeyPointSize);
    setFont(keys);
    setStyleSheet(QStringLiteral("QPushButton { padding: 0px; } QLabel { background-color: transparent; }"));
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
        button->setFont(ItemFont(font(), item.fontName, item.fontSize, item.fontStyle));
        control = button;
        break;
    }
    case RemoteItemType::Label: {
        auto* label = new QLabel(QString::fromStdString(item.text), this);
        label->setTextFormat(Qt::PlainText); // a label's caption is text, markup and all
        label->setGeometry(bounds);
        label->setFont(ItemFont(font(), item.fontName, item.fontSize, item.fontStyle));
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
        edit->setFont(ItemFont(font(), item.fontName, item.fontSize, item.fontStyle));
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
