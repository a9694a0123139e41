// The video panel's settings in the main window: the picture's colour controls, the cursor
// hidden while the mouse rests over the video, and the screen saver held off while a video
// plays (through a session bus of the test's own), and the volume slider before any file.
#include "FakePlayer.h"
#include "FakeScreenSaver.h"
#include "FileTypes.h"
#include "LibraryFixture.h"
#include "QtTestMain.h"
#include "ShelvorMain.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::media::PlayerState;

class ShelvorVideoPanelTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (form && form->isVisible())
            form->close();
        form.reset();
    }

    // The window on the video catalogue with one row whose file exists.
    void StartOnVideo(const QDBusConnection& bus) {
        program.WriteCatalogue(VideoKind, {{{"Filename", "clip.avi"}, {"FullPath", program.MediaFile("clip.avi")}}});
        auto owned = std::make_unique<FakePlayer>();
        player = owned.get();
        form = std::make_unique<TfrmShelvorMain>(TestPrompts(), program.Paths(), std::move(owned));
        form->UseScreenSaverBus(bus);
        form->show();
        form->SelectKind(VideoKind);
    }

    LibraryProgramFolder program;
    FakePlayer* player = nullptr;
    std::unique_ptr<TfrmShelvorMain> form;
};

const QDBusConnection& NoBus() {
    static const QDBusConnection none(QStringLiteral("no session bus"));
    return none;
}

TEST_F(ShelvorVideoPanelTest, TheVolumeSliderAndTheColourControlsAreSetBeforeAnyFilePlays) {
    StartOnVideo(NoBus());
    EXPECT_EQ(form->SoundLevel->value(), 7000);
    ASSERT_TRUE(player->colors.has_value());
    EXPECT_EQ(player->colors->brightness, 750);
    EXPECT_EQ(player->colors->contrast, 10000);
    EXPECT_EQ(player->colors->hue, 0);
    EXPECT_EQ(player->colors->saturation, 10000);
    EXPECT_EQ(player->colors->sharpness, 5);
    EXPECT_EQ(player->colors->gamma, 1);
    EXPECT_TRUE(player->colors->enabled);
}

TEST_F(ShelvorVideoPanelTest, TheCursorHidesAfterThreeSecondsOfRestOverTheVideoAndComesBackOnAMove) {
    StartOnVideo(NoBus());
    ASSERT_FALSE(form->Panel2->isHidden());
    EXPECT_EQ(form->VideoCursor().Delay(), std::chrono::milliseconds(3000));
    const QPointF at(10, 10);
    QMouseEvent move(QEvent::MouseMove, at, form->Panel2->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(form->Panel2, &move);
    EXPECT_NE(form->Panel2->cursor().shape(), Qt::BlankCursor);
    QTRY_COMPARE_WITH_TIMEOUT(form->Panel2->cursor().shape(), Qt::BlankCursor, 20000);
    QCoreApplication::sendEvent(form->Panel2, &move);
    EXPECT_NE(form->Panel2->cursor().shape(), Qt::BlankCursor);
}

TEST_F(ShelvorVideoPanelTest, PlayingAVideoHoldsTheScreenSaverOffUntilItStops) {
    FakeSessionBus bus;
    ASSERT_TRUE(bus.IsUp()) << "dbus-daemon did not start";
    StartOnVideo(bus.Client());
    form->bbPlay->click();
    ASSERT_EQ(player->state, PlayerState::Playing);
    QTRY_VERIFY_WITH_TIMEOUT(form->ScreenSaverHeldOff(), 20000);
    ASSERT_EQ(bus.Calls().size(), 1u);
    EXPECT_EQ(bus.Calls()[0].method, "Inhibit");
    EXPECT_EQ(bus.Calls()[0].application, "Shelvor");

    // Pausing lets the screen saver run again, with the cookie it handed out.
    form->BitBtn8->click();
    QTRY_COMPARE_WITH_TIMEOUT(bus.Calls().size(), 2u, 20000);
    EXPECT_EQ(bus.Calls()[1].method, "UnInhibit");
    EXPECT_EQ(bus.Calls()[1].cookie, bus.Calls()[0].cookie);
    EXPECT_FALSE(form->ScreenSaverHeldOff());

    // Playing again holds it off again; closing the window releases it.
    form->BitBtn8->click();
    QTRY_VERIFY_WITH_TIMEOUT(form->ScreenSaverHeldOff(), 20000);
    form->close();
    form.reset();
    QTRY_COMPARE_WITH_TIMEOUT(bus.Calls().size(), 4u, 20000);
    EXPECT_EQ(bus.Calls()[3].method, "UnInhibit");
    EXPECT_EQ(bus.Calls()[3].cookie, bus.Calls()[2].cookie);
}

TEST_F(ShelvorVideoPanelTest, AudioPlayingLeavesTheScreenSaverAlone) {
    FakeSessionBus bus;
    ASSERT_TRUE(bus.IsUp()) << "dbus-daemon did not start";
    program.WriteCatalogue(AudioKind, {{{"FileName", "a.mp3"}, {"FullPath", program.MediaFile("a.mp3")}}});
    StartOnVideo(bus.Client());
    form->SelectKind(AudioKind);
    form->bbPlay->click();
    ASSERT_EQ(player->state, PlayerState::Playing);
    // Some rounds of the window's player timer while the audio plays, then a video: had the
    // audio held the screen saver off, the bus would have seen that hold and its release first.
    const int polled = player->polls;
    QTRY_VERIFY_WITH_TIMEOUT(player->polls >= polled + 3, 20000);
    form->BitBtn7->click();
    form->SelectKind(VideoKind);
    form->bbPlay->click();
    QTRY_VERIFY_WITH_TIMEOUT(form->ScreenSaverHeldOff(), 20000);
    ASSERT_EQ(bus.Calls().size(), 1u);
    EXPECT_EQ(bus.Calls()[0].method, "Inhibit");
}

} // namespace
