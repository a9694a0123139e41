// The library manager on a real X server (run under xvfb-run): the window as the program
// builds it, with the GStreamer player, over a catalogue of 10,000 rows; a search with "Find"
// and a clean close.
#include "FileTypes.h"
#include "LibraryFixture.h"
#include "SearchPC.h"
#include "ShelvorProgram.h"
#include "WaveFile.h"

#include "desktop/ApplicationTitle.h"
#include "desktop/EventGuard.h"
#include "desktop/ScriptedPrompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

platform::desktop::ScriptedPrompts& Prompts() {
    static platform::desktop::ScriptedPrompts prompts;
    return prompts;
}

TEST(ShelvorOnX, StartsWithTenThousandRowsFindsAndClosesCleanly) {
    LibraryProgramFolder program;
    std::vector<CatalogueRow> rows;
    for (int i = 0; i < 10000; ++i)
        rows.push_back({{"Artist", "Artist " + std::to_string(i % 100)},
                        {"Song", "Song " + std::to_string(i)},
                        {"FileName", "track" + std::to_string(i) + ".mp3"},
                        {"FullPath", "/music/track" + std::to_string(i) + ".mp3"}});
    program.WriteCatalogue(AudioKind, rows);

    auto window = CreateShelvorWindow(Prompts(), program.Paths());
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 10000));
    EXPECT_EQ(window->dbgLib->model()->rowCount(), 10000);
    EXPECT_FALSE(window->dbgLib->grab().isNull());

    QTest::keyClicks(window->eFind, QStringLiteral("song 999"));
    QTest::mouseClick(window->bbFind, Qt::LeftButton);
    // "Song 999" and "Song 9990" .. "Song 9999".
    EXPECT_EQ(window->dbgLib->model()->rowCount(), 11);
    QTest::qWait(50);

    window->close();
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    window.reset();
    EXPECT_TRUE(std::filesystem::exists(program / "AudioArtist.c1t"));
    const std::string artists = testsupport::ReadAll(program / "AudioArtist.c1t");
    EXPECT_EQ(std::count(artists.begin(), artists.end(), '\n'), 100);
    EXPECT_TRUE(Prompts().Log().empty());
}

// After each search the keyboard is back in the grid of the main window (once the closed
// progress window kept it now and then, and the arrow keys did nothing until a click).
TEST(ShelvorOnX, SearchComputerGivesTheKeyboardBackToTheGrid) {
    LibraryProgramFolder program;
    program.WriteCatalogue(AudioKind, {});
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        program.Folder().Write(std::string("Music/") + name, WaveFileBytes(1));
    const QString folder = QString::fromStdString((program / "Music").string());

    auto window = CreateShelvorWindow(Prompts(), program.Paths());
    ASSERT_TRUE(window);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 10000));
    window->FShowModal = [&](QDialog& dialog) {
        auto& search = dynamic_cast<TfrmSearchPC&>(dialog);
        search.eDirectory->setText(folder);
        search.seMin->setValue(0);
        QTimer::singleShot(0, &search, [&search] { search.BitBtn1->click(); });
        search.exec();
    };
    for (int scan = 1; scan <= 4; ++scan) {
        SCOPED_TRACE(scan);
        window->miSearchComputer1->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return QApplication::activeWindow() == window.get() && window->dbgLib->hasFocus();
        }, 5000)) << "the active window is " << (QApplication::activeWindow() != nullptr
                                                     ? QApplication::activeWindow()->windowTitle().toStdString()
                                                     : std::string("none"));
        ASSERT_GE(window->dbgLib->model()->rowCount(), 3) << "the scan found the three files";
        // The arrow keys move the current row at once.
        window->dbgLib->setCurrentIndex(window->dbgLib->model()->index(0, 1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(window->dbgLib->currentIndex().row(), 1);
    }
    window->close();
    // Each scan ends with its closing line, and nothing else was asked.
    ASSERT_EQ(Prompts().Log().size(), 4u);
    for (const auto& asked : Prompts().Log())
        EXPECT_EQ(asked.message.kind, platform::desktop::MessageKind::Information) << asked.message.text;
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::desktop::GuardedApplication application(argc, argv, Prompts());
    platform::desktop::SetApplicationTitle(QStringLiteral("Media Library"));
    return RUN_ALL_TESTS();
}
