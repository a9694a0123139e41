#include "BasicProgress.h"

#include <QApplication>
#include <QProgressBar>
#include <QVBoxLayout>

TfrmBasicProgress::TfrmBasicProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint) {
    Gauge1 = new QProgressBar;
    Gauge1->setTextVisible(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Gauge1);
    setFixedSize(256, 27);
}

std::unique_ptr<TfrmBasicProgress> ShowProgress(const std::string& message, int maximum,
                                                QWidget* parent) {
    auto window = std::make_unique<TfrmBasicProgress>(parent);
    window->setWindowTitle(QString::fromStdString(message));
    // A bar of 0 items stays empty instead of Qt's busy indicator.
    window->Gauge1->setRange(0, std::max(maximum, 1));
    window->Gauge1->setValue(0);
    window->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return window;
}

void StepProgress(TfrmBasicProgress& window) {
    window.Gauge1->setValue(std::min(window.Gauge1->value() + 1, window.Gauge1->maximum()));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CloseProgress(std::unique_ptr<TfrmBasicProgress>& window) { window.reset(); }
