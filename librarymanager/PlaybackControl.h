#pragma once
// The player bar of the library manager: what "Play", "Pause", "Stop", "Prior file", "Next
// file", a double click and the end of a file do with the player and the catalogue cursor.
// The window supplies the preview panels; the player is any Player (a fake in tests).

#include "EnumVid.h"
#include "data/Dataset.h"
#include "media/Player.h"

#include <filesystem>
#include <functional>
#include <string>

// What the player bar asks of the window around it.
class PreviewPanels {
public:
    virtual ~PreviewPanels() = default;
    virtual void ShowVideoPanel() = 0;
    virtual void HideVideoPanel() = 0;
    virtual void ShowImage(const std::string& storedPath) = 0;
    // The volume slider follows the player's volume when a file is loaded.
    virtual void ShowVolume(int volume) = 0;
    // The cursor moved: the grid follows it.
    virtual void CursorMoved() = 0;
};

class PlaybackControl {
public:
    using Probe = std::function<EnumVid(const std::filesystem::path&)>;

    PlaybackControl(platform::media::Player& player, PreviewPanels& panels, Probe probe);

    // The catalogue shown and its kind (-1 while no kind is selected).
    void SetLibrary(platform::data::Dataset* data, int fileKind) noexcept {
        FData = data;
        FFileKind = fileKind;
    }

    void bbPlayClick();
    void BitBtn8Click(); // "Pause": resumes when paused
    void BitBtn7Click(); // "Stop"
    void bbPriorClick();
    void bbNextClick();
    void dbgLibDblClick();
    void dbgLibCellClick();
    void FilterGraph1GraphComplete();

    void PlayFile(const std::string& storedPath);

private:
    std::string CurrentFullPath() const;
    void AfterMove();

    platform::media::Player& FPlayer;
    PreviewPanels& FPanels;
    Probe FProbe;
    platform::data::Dataset* FData = nullptr;
    int FFileKind = -1;
};
