#include "windows/WidgetChecks.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace windowchecks {
namespace {

std::string Describe(const QWidget& widget, const QString& text) {
    std::string name = widget.metaObject()->className();
    if (!widget.objectName().isEmpty())
        name += " " + widget.objectName().toStdString();
    return name + " \"" + text.toStdString() + "\"";
}

template <typename T>
std::vector<T*> Shown(QWidget& window) {
    std::vector<T*> shown;
    for (T* widget : window.findChildren<T*>())
        if (widget->isVisibleTo(&window) && widget->window() == &window)
            shown.push_back(widget);
    return shown;
}

// The caption as drawn: without the mnemonic marks.
QString Drawn(const QString& caption) {
    QString text = caption;
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

bool Fits(const QSize& needed, const QRect& room) {
    return needed.width() <= room.width() && needed.height() <= room.height();
}

QSize TextSize(const QWidget& widget, const QString& text) {
    return widget.fontMetrics().size(Qt::TextShowMnemonic, text);
}

std::optional<std::string> ClippedPushButton(QPushButton& button) {
    if (button.text().isEmpty())
        return std::nullopt;
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    if (button.isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    const QRect room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    QSize needed = TextSize(button, Drawn(button.text()));
    if (!button.icon().isNull())
        needed.rwidth() += button.iconSize().width() + 4;
    if (Fits(needed, room))
        return std::nullopt;
    return Describe(button, button.text()) + " needs " + std::to_string(needed.width()) + "x" +
           std::to_string(needed.height()) + ", has " + std::to_string(room.width()) + "x" +
           std::to_string(room.height());
}

std::optional<std::string> ClippedCheckable(QAbstractButton& button, QStyle::SubElement contents) {
    if (button.text().isEmpty())
        return std::nullopt;
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    const QSize needed = TextSize(button, Drawn(button.text()));
    if (Fits(needed, room))
        return std::nullopt;
    return Describe(button, button.text()) + " needs " + std::to_string(needed.width()) +
           ", has " + std::to_string(room.width());
}

// Each tab's caption against the room the style leaves for it inside the tab.
std::vector<std::string> ClippedTabs(QTabBar& bar) {
    std::vector<std::string> clipped;
    for (int index = 0; index < bar.count(); ++index) {
        QStyleOptionTab option;
        option.initFrom(&bar);
        option.rect = bar.tabRect(index);
        option.text = bar.tabText(index);
        option.shape = bar.shape();
        option.documentMode = bar.documentMode();
        if (index == bar.currentIndex())
            option.state |= QStyle::State_Selected;
        const QRect room = bar.style()->subElementRect(QStyle::SE_TabBarTabText, &option, &bar);
        const QSize needed = TextSize(bar, Drawn(bar.tabText(index)));
        if (!Fits(needed, room))
            clipped.push_back(Describe(bar, bar.tabText(index)) + " needs " + std::to_string(needed.width()) +
                              "x" + std::to_string(needed.height()) + ", has " + std::to_string(room.width()) +
                              "x" + std::to_string(room.height()));
    }
    return clipped;
}

bool IsRichText(const QLabel& label) {
    return label.textFormat() == Qt::RichText ||
           (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
}

std::optional<std::string> ClippedLabel(QLabel& label) {
    if (label.text().isEmpty())
        return std::nullopt;
    const QRect room = label.contentsRect().adjusted(label.margin(), label.margin(),
                                                     -label.margin(), -label.margin());
    QSize needed;
    if (IsRichText(label)) {
        QTextDocument document;
        document.setDefaultFont(label.font());
        document.setDocumentMargin(0);
        document.setHtml(label.text());
        if (label.wordWrap())
            document.setTextWidth(room.width());
        needed = document.size().toSize();
    } else if (label.wordWrap()) {
        needed = label.fontMetrics()
                     .boundingRect(room, Qt::TextWordWrap | Qt::TextShowMnemonic, label.text())
                     .size();
    } else {
        needed = TextSize(label, label.text());
    }
    if (Fits(needed, room))
        return std::nullopt;
    return Describe(label, label.text()) + " needs " + std::to_string(needed.width()) + "x" +
           std::to_string(needed.height()) + ", has " + std::to_string(room.width()) + "x" +
           std::to_string(room.height());
}

int Distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// Pixels in the middle of `rect` that stand out from the rect's own colour.
int MarkedPixels(const QImage& image, const QRect& rect) {
    const QRect middle = rect.adjusted(rect.width() / 5, rect.height() / 5, -rect.width() / 5,
                                       -rect.height() / 5);
    const QRgb base = DominantColor(image, rect).rgb();
    int marked = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            if (image.rect().contains(x, y) && Distance(image.pixel(x, y), base) > 90)
                ++marked;
    return marked;
}

// An arrow that leads past the spin box's range is drawn faint on purpose.
bool AtLimit(const QAbstractSpinBox& spin, QStyle::SubControl part) {
    const auto* numbers = qobject_cast<const QSpinBox*>(&spin);
    if (numbers == nullptr || numbers->wrapping())
        return false;
    return part == QStyle::SC_SpinBoxUp ? numbers->value() >= numbers->maximum()
                                        : numbers->value() <= numbers->minimum();
}

QImage Grab(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return a.width() * a.height();
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (Distance(a.pixel(x, y), b.pixel(x, y)) > 40)
                ++different;
    return different;
}

double Luminance(const QColor& color) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

// Where a button draws its icon and no text (inside its frame), or nothing when its text is
// drawn over the whole button.
std::optional<QRect> IconArea(const QAbstractButton& button) {
    const QRect inside = button.rect().adjusted(3, 3, -3, -3);
    const auto* tool = qobject_cast<const QToolButton*>(&button);
    if (tool == nullptr)
        return button.text().isEmpty() ? std::optional(inside) : std::nullopt;
    switch (tool->toolButtonStyle()) {
    case Qt::ToolButtonIconOnly: return inside;
    case Qt::ToolButtonTextUnderIcon: return inside.adjusted(0, 0, 0, -button.fontMetrics().height());
    case Qt::ToolButtonTextBesideIcon:
        return QRect(inside.topLeft(), QSize(button.iconSize().width() + 2, inside.height()));
    default: return std::nullopt;
    }
}

std::vector<QPoint> PixelsIn(const QRect& rect) {
    std::vector<QPoint> pixels;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            pixels.emplace_back(x, y);
    return pixels;
}

// The pixels on the edge of `rect` and one inside it, where a box's outline is drawn.
std::vector<QPoint> Ring(const QRect& rect) {
    std::vector<QPoint> pixels;
    for (const QPoint& pixel : PixelsIn(rect))
        if (!rect.adjusted(2, 2, -2, -2).contains(pixel))
            pixels.push_back(pixel);
    return pixels;
}

// The most a pixel of `pixels` stands out from `background`: a text's, an icon's or an
// outline's own colour (or a blend towards the background, which only lowers the ratio).
double MostContrast(const QImage& image, const std::vector<QPoint>& pixels, const QColor& background) {
    double best = 1.0;
    for (const QPoint& pixel : pixels)
        if (image.rect().contains(pixel))
            best = std::max(best, ContrastRatio(QColor::fromRgb(image.pixel(pixel)), background));
    return best;
}

} // namespace

QColor DominantColor(const QImage& image, const QRect& rect) {
    std::map<QRgb, int> counts;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    if (counts.empty())
        return {};
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return QColor::fromRgb(most->first);
}

std::vector<std::string> ClippedCaptions(QWidget& window) {
    std::vector<std::string> clipped;
    const auto note = [&](std::optional<std::string> problem) {
        if (problem)
            clipped.push_back(*problem);
    };
    for (QPushButton* button : Shown<QPushButton>(window))
        note(ClippedPushButton(*button));
    for (QCheckBox* box : Shown<QCheckBox>(window))
        note(ClippedCheckable(*box, QStyle::SE_CheckBoxContents));
    for (QRadioButton* button : Shown<QRadioButton>(window))
        note(ClippedCheckable(*button, QStyle::SE_RadioButtonContents));
    for (QLabel* label : Shown<QLabel>(window))
        note(ClippedLabel(*label));
    for (QTabBar* bar : Shown<QTabBar>(window))
        for (std::string& tab : ClippedTabs(*bar))
            clipped.push_back(std::move(tab));
    return clipped;
}

std::vector<std::string> SpinBoxesWithoutArrows(QWidget& window) {
    std::vector<std::string> missing;
    for (QAbstractSpinBox* spin : Shown<QAbstractSpinBox>(window)) {
        if (spin->buttonSymbols() == QAbstractSpinBox::NoButtons)
            continue;
        QStyleOptionSpinBox option;
        option.initFrom(spin);
        option.subControls = QStyle::SC_All;
        option.buttonSymbols = spin->buttonSymbols();
        option.frame = spin->hasFrame();
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QImage image = Grab(*spin);
        for (auto part : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
            if (AtLimit(*spin, part))
                continue;
            const QRect rect = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, part, spin);
            if (rect.isEmpty() || MarkedPixels(image, rect) < 3) {
                missing.push_back(Describe(*spin, spin->text()) +
                                  (part == QStyle::SC_SpinBoxUp ? " up" : " down"));
            }
        }
    }
    return missing;
}

std::vector<std::string> ButtonsAlikeWhenDisabled(QWidget& window) {
    std::vector<std::string> alike;
    for (QAbstractButton* button : Shown<QAbstractButton>(window)) {
        if (button->text().isEmpty() && button->icon().isNull())
            continue; // nothing on it to show a state (a table's corner button)
        const bool wasEnabled = button->isEnabled();
        const QImage before = Grab(*button);
        button->setEnabled(!wasEnabled);
        if (button->isEnabled() == wasEnabled) // inside a disabled parent: cannot be enabled
            continue;
        const QImage after = Grab(*button);
        button->setEnabled(wasEnabled);
        if (DifferentPixels(before, after) < 4)
            alike.push_back(Describe(*button, button->text()));
    }
    return alike;
}

std::vector<std::string> LowContrastControls(QWidget& window, double minimum) {
    std::vector<std::string> low;
    const auto note = [&](QWidget& control, const QString& text, const char* part, double contrast) {
        if (contrast < minimum)
            low.push_back(Describe(control, text) + " " + part + " contrast " + std::to_string(contrast));
    };
    for (QAbstractButton* button : Shown<QAbstractButton>(window)) {
        const auto icon = IconArea(*button);
        if (button->icon().isNull() || !button->isEnabled() || !icon)
            continue;
        const QImage image = Grab(*button);
        note(*button, button->text().isEmpty() ? button->toolTip() : button->text(), "icon",
             MostContrast(image, PixelsIn(*icon), DominantColor(image, image.rect())));
    }
    const auto indicatorOutline = [&](QAbstractButton& button, QStyle::SubElement element, const char* part) {
        if (!button.isEnabled())
            return;
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        const QRect indicator = button.style()->subElementRect(element, &option, &button);
        const QImage image = Grab(button);
        note(button, button.text(), part, MostContrast(image, Ring(indicator), DominantColor(image, image.rect())));
    };
    for (QCheckBox* box : Shown<QCheckBox>(window))
        indicatorOutline(*box, QStyle::SE_CheckBoxIndicator, "box outline");
    for (QRadioButton* button : Shown<QRadioButton>(window))
        indicatorOutline(*button, QStyle::SE_RadioButtonIndicator, "circle outline");
    for (QSlider* slider : Shown<QSlider>(window)) {
        if (!slider->isEnabled())
            continue;
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.tickPosition = slider->tickPosition();
        option.upsideDown = slider->invertedAppearance() != (slider->orientation() == Qt::Vertical);
        option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        const QImage image = Grab(*slider);
        const QColor background = DominantColor(image, image.rect());
        for (const auto& [part, name] : {std::pair{QStyle::SC_SliderGroove, "groove outline"},
                                         std::pair{QStyle::SC_SliderHandle, "handle outline"}}) {
            const QRect rect = slider->style()->subControlRect(QStyle::CC_Slider, &option, part, slider);
            note(*slider, slider->toolTip(), name, MostContrast(image, Ring(rect), background));
        }
    }
    return low;
}

std::vector<std::string> LowContrastLabels(QWidget& window, double minimum) {
    std::vector<std::string> low;
    const QImage shot = Grab(window);
    for (QLabel* label : Shown<QLabel>(window)) {
        if (label->text().isEmpty() || !label->isEnabled())
            continue;
        const QRect rect(label->mapTo(&window, QPoint(0, 0)), label->size());
        const double best = MostContrast(shot, PixelsIn(rect), DominantColor(shot, rect));
        if (best < minimum)
            low.push_back(Describe(*label, label->text()) + " contrast " + std::to_string(best));
    }
    return low;
}

} // namespace windowchecks
