#pragma once
// The small progress window of long list operations ("Loading playlist", "Adding files to
// playlist"): a bar with its percentage, no buttons, on top of the other windows.

#include <QDialog>

#include <memory>
#include <string>

class QProgressBar;

class TfrmBasicProgress : public QDialog {
public:
    explicit TfrmBasicProgress(QWidget* parent = nullptr);

    QProgressBar* Gauge1;
};

// Shows the window without blocking, captioned `message`, at 0 of `maximum`. The window closes
// when the returned pointer goes, so it closes on every way out of the work.
std::unique_ptr<TfrmBasicProgress> ShowProgress(const std::string& message, int maximum,
                                                QWidget* parent = nullptr);
// One step further; the bar stops at its maximum.
void StepProgress(TfrmBasicProgress& window);
void CloseProgress(std::unique_ptr<TfrmBasicProgress>& window);
