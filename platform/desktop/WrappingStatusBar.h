#pragma once
// A status bar whose messages show whole: a message wider than the bar wraps onto further
// lines, and the bar grows to hold them while it shows (the usual bar cuts it at its edge).
// For bars whose widgets all give way to a message (none added as permanent).

#include <QPointer>
#include <QStatusBar>

#include <vector>

namespace platform::desktop {

class WrappingStatusBar final : public QStatusBar {
public:
    explicit WrappingStatusBar(QWidget* parent = nullptr);

    // The room the bar leaves a message (the usual bar's margins).
    QRect MessageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The bar's height follows the lines the message in hand needs.
    void FitMessage();
    // The bar's widgets are hidden while a message shows, and shown again after it.
    void HideWidgetsUnderMessage();

    std::vector<QPointer<QWidget>> FHidden;
};

} // namespace platform::desktop
