/*
 * Builds the progress dialog and adapts it to ScanProgress. DialogScanProgress forwards the
 * scanner's heading, counts and pause visibility to the dialog's labels and buttons, and reads
 * back the flags that the button slots set. Those flags change only while Qt delivers the clicks,
 * so the scan must call ProcessMessages between entries. The factories choose the dialog when a
 * QApplication runs and the silent progress otherwise.
 */
#include "ScanProgressDialog.h"

#include "ScanProgress.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

TfrmDirectoryScanProgress::TfrmDirectoryScanProgress(QWidget* parent) : QDialog(parent) {
    setWindowTitle("  Progress");
    // At a fixed 466 by 130, long folder or file names do not widen the window.
    setFixedSize(466, 130);

    llSearch = new QLabel("Audio Search");
    QFont bold = llSearch->font();
    bold.setBold(true);
    llSearch->setFont(bold);
    llSearch->setAlignment(Qt::AlignCenter);

    auto* panel = new QFrame;
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    llDirectory = new QLabel;
    llFIle = new QLabel;
    llScanned = new QLabel;
    llAdded = new QLabel;
    auto* values = new QVBoxLayout(panel);
    values->setContentsMargins(4, 2, 4, 2);
    values->setSpacing(0);
    // The four value labels stack in the same order as the captions beside them, so the nth row of
    // each column belongs together.
    for (QLabel* label : {llDirectory, llFIle, llScanned, llAdded})
        values->addWidget(label);

    auto* captions = new QVBoxLayout;
    captions->setSpacing(0);
    for (const char* caption : {"Directory", "File", "Total Scanned"})
        captions->addWidget(new QLabel(caption));
    // Kept as a member so that CreateCaptionedScanProgress can replace this caption.
    llAddedDel = new QLabel("Total Added");
    captions->addWidget(llAddedDel);

    auto* body = new QHBoxLayout;
    body->addLayout(captions);
    body->addWidget(panel, 1);

    btnPause = new QPushButton("Pause");
    BitBtn1 = new QPushButton("Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnPause);
    buttons->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(llSearch);
    layout->addLayout(body);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmDirectoryScanProgress::BitBtn1Click);
    connect(btnPause, &QPushButton::clicked, this, &TfrmDirectoryScanProgress::btnPauseClick);
}

void TfrmDirectoryScanProgress::UpdateProgress(const QString& folder, const QString& file, int scanned,
                                               int added) {
    llDirectory->setText(folder);
    llFIle->setText(file);
    llScanned->setText(QString::number(scanned));
    llAdded->setText(QString::number(added));
}

// This only sets the flag; the scan reads it through CancelRequested.
void TfrmDirectoryScanProgress::BitBtn1Click() { CancelRequested = true; }

void TfrmDirectoryScanProgress::btnPauseClick() {
    // Each click toggles both the flag and the caption, so a second click resumes.
    PauseRequested = !PauseRequested;
    btnPause->setText(PauseRequested ? "Resume" : "Pause");
}

namespace {

// The scan's view of the dialog. The dialog is released with deleteLater so that its own
// pending messages finish first.
class DialogScanProgress final : public ScanProgress {
public:
    // The active window becomes the parent, so the dialog stays over the window that started the
    // scan; it is modeless, so show returns at once and the scan keeps running.
    explicit DialogScanProgress(const std::string& addedCaption)
        : form_(new TfrmDirectoryScanProgress(QApplication::activeWindow())) {
        form_->setModal(false);
        if (!addedCaption.empty())
            form_->llAddedDel->setText(QString::fromStdString(addedCaption));
    }
    ~DialogScanProgress() override {
        // The dialog is hidden at once but deleted only after the events already queued for it
        // have been handled.
        form_->hide();
        form_->deleteLater();
    }
    DialogScanProgress(const DialogScanProgress&) = delete;
    DialogScanProgress& operator=(const DialogScanProgress&) = delete;

    void SetHeading(const std::string& heading) override {
        form_->llSearch->setText(QString::fromStdString(heading));
    }
    void SetPauseAvailable(bool available) override { form_->btnPause->setVisible(available); }
    void Show() override { form_->show(); }
    void UpdateProgress(const std::string& folder, const std::string& file, int scanned, int added) override {
        form_->UpdateProgress(QString::fromStdString(folder), QString::fromStdString(file), scanned, added);
    }
    bool CancelRequested() const override { return form_->CancelRequested; }
    bool PauseRequested() const override { return form_->PauseRequested; }
    void ProcessMessages(bool idle) override {
        // This delivers the button clicks, so the flags read by CancelRequested and PauseRequested
        // can change only here.
        QApplication::processEvents();
        if (idle)
            QThread::msleep(20); // paused: wait for the user without spinning
    }

private:
    TfrmDirectoryScanProgress* form_;
};

} // namespace

std::unique_ptr<ScanProgress> CreateDefaultScanProgress() { return CreateCaptionedScanProgress({}); }

std::unique_ptr<ScanProgress> CreateCaptionedScanProgress(const std::string& addedCaption) {
    // qobject_cast gives null when no application exists or when it is only a QCoreApplication, as
    // in a console program, so no widget is created there.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        return std::make_unique<DialogScanProgress>(addedCaption);
    return CreateSilentScanProgress();
}
