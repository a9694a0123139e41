#include "PlaybackControl.h"

#include "FileTypes.h"
#include "LibraryCatalogue.h"

using platform::media::PlayerState;

PlaybackControl::PlaybackControl(platform::media::Player& player, PreviewPanels& panels,
                                   Probe probe)
    : FPlayer(player), FPanels(panels), FProbe(std::move(probe)) {}

std::string PlaybackControl::CurrentFullPath() const {
    if (FData == nullptr || !FData->Active() || FData->RecordCount() == 0 ||
        !FData->FieldIndex("FullPath"))
        return "";
    return FData->FieldByName("FullPath").AsString();
}

void PlaybackControl::bbPlayClick() {
    const std::string path = CurrentFullPath();
    if (FFileKind != AudioKind && FFileKind != VideoKind)
        return;
    if (!LibraryFileExists(path))
        return;
    if (FFileKind == VideoKind)
        FPanels.ShowVideoPanel();
    else
        FPanels.HideVideoPanel();
    const PlayerState state = FPlayer.State();
    if (state == PlayerState::Playing || state == PlayerState::Paused)
        FPlayer.Play();
    else
        PlayFile(path);
}

void PlaybackControl::BitBtn8Click() {
    if (FPlayer.State() == PlayerState::Paused)
        FPlayer.Play();
    else
        FPlayer.Pause();
}

void PlaybackControl::BitBtn7Click() { FPlayer.Stop(); }

void PlaybackControl::bbPriorClick() {
    if (FData == nullptr || !FData->Active())
        return;
    FData->Prior();
    AfterMove();
}

void PlaybackControl::bbNextClick() {
    if (FData == nullptr || !FData->Active())
        return;
    FData->Next();
    AfterMove();
}

void PlaybackControl::AfterMove() {
    FPanels.CursorMoved();
    if (FFileKind == ImageKind) {
        if (FData->RecNo() > 0)
            FPanels.ShowImage(CurrentFullPath());
        return;
    }
    if (FPlayer.State() == PlayerState::Playing) {
        FPlayer.Stop();
        bbPlayClick();
    }
}

void PlaybackControl::dbgLibDblClick() {
    FPlayer.Stop();
    bbPlayClick();
}

void PlaybackControl::dbgLibCellClick() {
    if (FFileKind == ImageKind && FData != nullptr && FData->Active() && FData->RecNo() > 0)
        FPanels.ShowImage(CurrentFullPath());
}

void PlaybackControl::FilterGraph1GraphComplete() {
    if (FData == nullptr || !FData->Active())
        return;
    FData->Next();
    if (FData->Eof())
        FData->First();
    FPanels.CursorMoved();
    FPlayer.Stop();
    bbPlayClick();
}

void PlaybackControl::PlayFile(const std::string& storedPath) {
    if (!LibraryFileExists(storedPath))
        return;
    const auto path = LibraryFilePath(storedPath);
    FPlayer.Clear();
    // A probe that fails reports it in the video type, and the panel is shown all the same.
    if (!FProbe(path).VideoType.empty())
        FPanels.ShowVideoPanel();
    else
        FPanels.HideVideoPanel();
    FPlayer.Load(path);
    FPanels.ShowVolume(FPlayer.Volume());
    FPlayer.Play();
}
