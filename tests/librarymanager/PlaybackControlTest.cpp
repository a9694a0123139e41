// The player bar's state machine over a fake player: play, pause, resume, stop, prior, next,
// double click, the end of a file and the previews each kind asks for.
#include "FakePlayer.h"
#include "FileTypes.h"
#include "LibraryFixture.h"
#include "PlaybackControl.h"

#include <gtest/gtest.h>

namespace {

using platform::media::PlayerState;

class RecordingPanels final : public PreviewPanels {
public:
    std::vector<std::string> shown;
    int volume = -1;
    void ShowVideoPanel() override { shown.push_back("video"); }
    void HideVideoPanel() override { shown.push_back("hide"); }
    void ShowImage(const std::string& path) override {
        shown.push_back("image " + std::filesystem::path(path).filename().string());
    }
    void ShowVolume(int value) override { volume = value; }
    void CursorMoved() override {}
};

class PlaybackTest : public ::testing::Test {
protected:
    void Open(int kind, const std::vector<std::string>& names, const std::string& missing = "") {
        std::vector<CatalogueRow> rows;
        for (const auto& name : names)
            rows.push_back({{"FileName", name},
                            {"FullPath", name == missing ? (program / name).string() : program.MediaFile(name)}});
        program.WriteCatalogue(kind, rows);
        ASSERT_TRUE(library.Open(kind, program.Folder().path()));
        control.SetLibrary(&library.Data(), kind);
    }
    std::string Loaded() const { return player.loaded.filename().string(); }

    LibraryProgramFolder program;
    LibraryCatalogue library;
    FakePlayer player;
    RecordingPanels panels;
    std::string probeVideoType;
    std::vector<std::string> probed;
    PlaybackControl control{player, panels, [this](const std::filesystem::path& file) {
                                 probed.push_back(file.filename().string());
                                 EnumVid details;
                                 details.VideoType = probeVideoType;
                                 return details;
                             }};
};

TEST_F(PlaybackTest, PlayBuildsThePlayerForTheCurrentRowAndSetsTheVolumeSlider) {
    Open(AudioKind, {"a.mp3", "b.mp3"});
    control.bbPlayClick();
    EXPECT_EQ(player.calls, (std::vector<std::string>{"Clear", "Load a.mp3", "Play"}));
    EXPECT_EQ(player.state, PlayerState::Playing);
    EXPECT_EQ(panels.volume, 7000);
    EXPECT_EQ(panels.shown, (std::vector<std::string>{"hide", "hide"}));
}

TEST_F(PlaybackTest, PlayWhilePausedResumesAndWhilePlayingChangesNothing) {
    Open(AudioKind, {"a.mp3", "b.mp3"});
    control.bbPlayClick();
    control.BitBtn8Click(); // pause
    EXPECT_EQ(player.state, PlayerState::Paused);
    player.calls.clear();
    control.bbPlayClick();
    EXPECT_EQ(player.calls, std::vector<std::string>{"Play"}); // resumed, not reloaded
    control.bbPlayClick();
    EXPECT_EQ(player.calls, (std::vector<std::string>{"Play", "Play"}));
    EXPECT_EQ(Loaded(), "a.mp3");
}

TEST_F(PlaybackTest, PauseButtonTogglesBetweenPausedAndPlaying) {
    Open(AudioKind, {"a.mp3"});
    control.bbPlayClick();
    control.BitBtn8Click();
    EXPECT_EQ(player.state, PlayerState::Paused);
    control.BitBtn8Click();
    EXPECT_EQ(player.state, PlayerState::Playing);
    control.BitBtn7Click();
    EXPECT_EQ(player.state, PlayerState::Stopped);
}

TEST_F(PlaybackTest, NextWhilePlayingPlaysTheNextRowFromItsStart) {
    Open(AudioKind, {"a.mp3", "b.mp3"});
    control.bbPlayClick();
    control.bbNextClick();
    EXPECT_EQ(Loaded(), "b.mp3");
    EXPECT_EQ(player.state, PlayerState::Playing);
    control.bbPriorClick();
    EXPECT_EQ(Loaded(), "a.mp3");
}

TEST_F(PlaybackTest, NextOnTheLastRowWhilePlayingPlaysItAgain) {
    Open(AudioKind, {"a.mp3", "b.mp3"});
    library.Data().Last();
    control.bbPlayClick();
    player.calls.clear();
    control.bbNextClick();
    EXPECT_EQ(player.calls, (std::vector<std::string>{"Stop", "Clear", "Load b.mp3", "Play"}));
}

TEST_F(PlaybackTest, NextWhileStoppedOnlyMovesTheCursor) {
    Open(AudioKind, {"a.mp3", "b.mp3"});
    control.bbNextClick();
    EXPECT_EQ(library.Data().RecNo(), 2);
    EXPECT_TRUE(player.calls.empty());
    control.bbNextClick();
    EXPECT_EQ(library.Data().RecNo(), 2);
    EXPECT_TRUE(player.calls.empty());
}

TEST_F(PlaybackTest, DoubleClickStopsAndPlaysTheClickedRowFromItsStart) {
    Open(AudioKind, {"a.mp3", "b.mp3", "c.mp3"});
    control.bbPlayClick();
    library.Data().SetRecNo(3);
    player.calls.clear();
    control.dbgLibDblClick();
    EXPECT_EQ(player.calls, (std::vector<std::string>{"Stop", "Clear", "Load c.mp3", "Play"}));
}

TEST_F(PlaybackTest, EndOfTheLastFileWrapsToTheFirstRow) {
    Open(AudioKind, {"a.mp3", "b.mp3"});
    control.bbPlayClick();
    control.FilterGraph1GraphComplete();
    EXPECT_EQ(Loaded(), "b.mp3");
    control.FilterGraph1GraphComplete();
    EXPECT_EQ(Loaded(), "a.mp3");
    EXPECT_EQ(library.Data().RecNo(), 1);
    EXPECT_EQ(player.state, PlayerState::Playing);
}

TEST_F(PlaybackTest, AMissingFileEndsTheAutoAdvance) {
    Open(AudioKind, {"a.mp3", "gone.mp3", "c.mp3"}, "gone.mp3");
    control.bbPlayClick();
    control.FilterGraph1GraphComplete();
    EXPECT_EQ(library.Data().RecNo(), 2);
    EXPECT_EQ(player.state, PlayerState::Stopped);
    EXPECT_EQ(Loaded(), "a.mp3");
}

TEST_F(PlaybackTest, PlayDoesNothingForAMissingFileOrTheImageCatalogue) {
    Open(AudioKind, {"gone.mp3"}, "gone.mp3");
    control.bbPlayClick();
    EXPECT_TRUE(player.calls.empty());
    control.SetLibrary(&library.Data(), ImageKind);
    control.bbPlayClick();
    control.SetLibrary(&library.Data(), -1);
    control.bbPlayClick();
    EXPECT_TRUE(player.calls.empty());
}

TEST_F(PlaybackTest, VideoShowsThePanelEvenWhenTheProbeFails) {
    Open(VideoKind, {"clip.avi"});
    probeVideoType = "ERROR";
    control.PlayFile(library.CurrentFullPath());
    EXPECT_EQ(panels.shown, std::vector<std::string>{"video"});
    EXPECT_EQ(probed, std::vector<std::string>{"clip.avi"});
    EXPECT_EQ(player.state, PlayerState::Playing);
}

TEST_F(PlaybackTest, AnAudioFileWithAVideoStreamShowsThePanel) {
    Open(AudioKind, {"a.mp3"});
    probeVideoType = "Video";
    control.bbPlayClick();
    EXPECT_EQ(panels.shown, (std::vector<std::string>{"hide", "video"}));
}

TEST_F(PlaybackTest, ImageCatalogueShowsPicturesOnClicksAndMovesButPlaysNothing) {
    Open(ImageKind, {"a.jpg", "b.jpg"});
    control.dbgLibCellClick();
    control.bbNextClick();
    control.bbPriorClick();
    EXPECT_EQ(panels.shown, (std::vector<std::string>{"image a.jpg", "image b.jpg", "image a.jpg"}));
    EXPECT_TRUE(player.calls.empty());
}

TEST_F(PlaybackTest, CellClicksOfTheAudioCatalogueStartNothing) {
    Open(AudioKind, {"a.mp3"});
    control.dbgLibCellClick();
    EXPECT_TRUE(player.calls.empty());
    EXPECT_TRUE(panels.shown.empty());
}

} // namespace
