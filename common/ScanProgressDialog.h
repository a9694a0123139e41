#pragma once
// The scan's progress dialog: folder, file and the two counts, with Pause and Cancel buttons
// that only set flags for the scan to read.

#include "ScanProgress.h"

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmDirectoryScanProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDirectoryScanProgress(QWidget* parent = nullptr);

    void UpdateProgress(const QString& folder, const QString& file, int scanned, int added);

    bool CancelRequested = false;
    bool PauseRequested = false;

    QLabel* llSearch;
    QLabel* llDirectory;
    QLabel* llFIle;
    QLabel* llScanned;
    QLabel* llAdded;
    QLabel* llAddedDel; // the caption of the added count
    QPushButton* btnPause;
    QPushButton* BitBtn1;

public slots:
    void BitBtn1Click();
    void btnPauseClick();
};

// The progress window of a desktop program: the scan dialog when a Qt application runs,
// else a progress that shows nothing and is never paused or cancelled.
std::unique_ptr<ScanProgress> CreateDefaultScanProgress();

// The same with the added count's caption replaced (empty keeps "Total Added").
std::unique_ptr<ScanProgress> CreateCaptionedScanProgress(const std::string& addedCaption);
