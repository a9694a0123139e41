// The player bar and the preview area under the grid.
#include "ShelvorMain.h"

#include "PictureLoader.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSlider>
#include <QTableView>

// The player-bar buttons and grid clicks go straight to FPlayback, which LoadSelectedLibrary gives
// the dataset and kind.
void TfrmShelvorMain::bbPlayClick() { FPlayback.bbPlayClick(); }
void TfrmShelvorMain::BitBtn8Click() { FPlayback.BitBtn8Click(); }
void TfrmShelvorMain::BitBtn7Click() { FPlayback.BitBtn7Click(); }
void TfrmShelvorMain::bbPriorClick() { FPlayback.bbPriorClick(); }
void TfrmShelvorMain::bbNextClick() { FPlayback.bbNextClick(); }
void TfrmShelvorMain::dbgLibDblClick() { FPlayback.dbgLibDblClick(); }
void TfrmShelvorMain::dbgLibCellClick() { FPlayback.dbgLibCellClick(); }
void TfrmShelvorMain::FilterGraph1GraphComplete() { FPlayback.FilterGraph1GraphComplete(); }
void TfrmShelvorMain::PlayFile(const std::string& storedPath) { FPlayback.PlayFile(storedPath); }

void TfrmShelvorMain::SoundLevelChange(int value) { FPlayer->SetVolume(value); }

void TfrmShelvorMain::ShowVolume(int volume) {
    // The blocker keeps this programmatic move from emitting the slider's signals.
    const QSignalBlocker quiet(SoundLevel);
    SoundLevel->setValue(volume);
}

void TfrmShelvorMain::CursorMoved() { SyncGridToCursor(); }

// A missing file leaves the preview as it was. The picture is placed at 1,1 and the label is sized
// to it.
void TfrmShelvorMain::ShowImage(const std::string& storedPath) {
    if (!LibraryFileExists(storedPath))
        return;
    Image1->move(1, 1);
    Image1->clear();
    // An unreadable picture is reported by the caller's error box; the preview stays empty.
    const QImage picture = LoadPicture(LibraryFilePath(storedPath));
    Image1->setPixmap(QPixmap::fromImage(picture));
    Image1->adjustSize();
    // Hiding Panel2 first defeats ShowImagePanel's early return, so it always runs its steps here,
    // stopping the player included.
    Panel2->setVisible(false);
    ShowImagePanel();
}

void TfrmShelvorMain::ShowImagePanel() {
    if (!Panel2->isHidden() && !Image1->isHidden())
        return;
    // Playback stops whenever the preview switches to a picture.
    FPlayer->Stop();
    Panel2->setVisible(false);
    SetPreviewScrollBars(Qt::ScrollBarAsNeeded); // a large picture is scrolled
    ScrollBox1->setVisible(true);
    Image1->setVisible(true);
    Image1->raise();
}

// Nothing changes when the video panel is already showing in the box.
void TfrmShelvorMain::ShowVideoPanel() {
    if (!Panel2->isHidden() && !ScrollBox1->isHidden())
        return;
    // The video panel fills the box: there is nothing to scroll to.
    SetPreviewScrollBars(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setVisible(true);
    Image1->setVisible(false);
    Panel2->setVisible(true);
    // Video draws straight into the panel's own window where the display has native windows.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        Panel2->setAttribute(Qt::WA_NativeWindow);
        FPlayer->SetVideoWindow(static_cast<std::uintptr_t>(Panel2->winId()));
    }
}

void TfrmShelvorMain::SetPreviewScrollBars(Qt::ScrollBarPolicy policy) {
    ScrollBox1->setHorizontalScrollBarPolicy(policy);
    ScrollBox1->setVerticalScrollBarPolicy(policy);
}

void TfrmShelvorMain::HideVideoPanel() {
    if (!ScrollBox1->isHidden())
        ScrollBox1->setVisible(false);
}

// Skipped while FSeeking is set. An unknown duration or position puts the bar at 0, and signals
// are blocked so the update is not taken as a seek.
void TfrmShelvorMain::UpdateSeekBar() {
    if (FSeeking)
        return;
    const auto duration = FPlayer->Duration();
    const auto position = FPlayer->Position();
    const QSignalBlocker quiet(DSTrackBar1);
    DSTrackBar1->setRange(0, duration ? static_cast<int>(duration->count()) : 0);
    DSTrackBar1->setValue(position ? static_cast<int>(position->count()) : 0);
}

void TfrmShelvorMain::UpdateScreenSaver() {
    // Video counts as playing only while the player plays and both the box and the video panel are
    // visible.
    const bool videoPlaying = FPlayer->State() == platform::media::PlayerState::Playing &&
                              !ScrollBox1->isHidden() && !Panel2->isHidden();
    // The session bus is reached only once there is something to hold off.
    if (!FScreenSaver && videoPlaying)
        UseScreenSaverBus(QDBusConnection::sessionBus());
    // Once made, the inhibitor is told on every call whether to hold off, so it is released when
    // video stops.
    if (FScreenSaver)
        FScreenSaver->SetHeldOff(videoPlaying);
}

void TfrmShelvorMain::UseScreenSaverBus(const QDBusConnection& bus) {
    // Replaces any inhibitor already held.
    FScreenSaver = std::make_unique<ScreenSaverInhibitor>(bus, QStringLiteral("Shelvor"));
}
