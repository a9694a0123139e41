// The progress window of "Remove Missing Files": the scan-progress dialog, with the caption of
// its added count saying what this walk counts.
#include "RemoveMissing.h"

#include "ScanProgressDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>

namespace {

class RemovalProgress final : public ScanProgress {
public:
    RemovalProgress() : form_(new TfrmDirectoryScanProgress(QApplication::activeWindow())) {
        form_->setModal(false);
        // The dialog names only its value labels; its captions are found by their text.
        for (QLabel* label : form_->findChildren<QLabel*>())
            if (label->text() == QLatin1String("Total Added"))
                label->setText(QStringLiteral("Total Removed"));
    }
    ~RemovalProgress() override {
        form_->hide();
        form_->deleteLater();
    }
    RemovalProgress(const RemovalProgress&) = delete;
    RemovalProgress& operator=(const RemovalProgress&) = delete;

    void SetHeading(const std::string& heading) override {
        form_->llSearch->setText(QString::fromStdString(heading));
    }
    void SetPauseAvailable(bool available) override { form_->btnPause->setVisible(available); }
    void Show() override { form_->show(); }
    void UpdateProgress(const std::string& folder, const std::string& file, int scanned,
                        int removed) override {
        form_->UpdateProgress(QString::fromStdString(folder), QString::fromStdString(file), scanned,
                              removed);
    }
    bool CancelRequested() const override { return form_->CancelRequested; }
    bool PauseRequested() const override { return form_->PauseRequested; }
    void ProcessMessages(bool idle) override {
        QApplication::processEvents();
        if (idle)
            QThread::msleep(20);
    }

private:
    TfrmDirectoryScanProgress* form_;
};

} // namespace

std::unique_ptr<ScanProgress> CreateRemovalProgress() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        return std::make_unique<RemovalProgress>();
    return CreateSilentScanProgress();
}
