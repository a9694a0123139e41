// Editing the audio catalogue while the GStreamer player (on fake outputs) plays it: an edit
// lands on the row it was opened on, however far the player moves the current row meanwhile,
// and the saved catalogue holds every other row as it was.
#include "FileTypes.h"
#include "LibraryFixture.h"
#include "QtTestMain.h"
#include "ShelvorMain.h"
#include "WaveFile.h"

#include "media/PlayerPlaybin.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <regex>

namespace {

using platform::media::PlayerState;

// The ROW elements of a saved catalogue, in stored order, as written.
std::vector<std::string> StoredRows(const std::filesystem::path& file) {
    const std::string text = testsupport::ReadAll(file);
    const std::regex row(R"(<ROW\b[^>]*/>)");
    std::vector<std::string> rows;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), row); match != std::sregex_iterator(); ++match)
        rows.push_back(match->str());
    return rows;
}

class ShelvorEditWhilePlayingTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestPrompts().ClearLog();
        // Three one-second songs, so the player moves the current row while an editor is open.
        std::vector<CatalogueRow> rows;
        const char* const songs[][2] = {{"Abba", "Waterloo"}, {"Blur", "Song 2"}, {"Cher", "Believe"}};
        for (const auto& [artist, song] : songs) {
            const std::string file = std::string(artist) + ".wav";
            rows.push_back({{"Artist", artist}, {"Song", song}, {"Album", "Hits"}, {"FileName", file},
                            {"FullPath", program.Folder().Write("media/" + file, WaveFileBytes(1)).string()}});
        }
        program.WriteCatalogue(AudioKind, rows);
        before = StoredRows(program / "Audio.xml");
        ASSERT_EQ(before.size(), 3u);

        auto player = std::make_unique<platform::media::PlaybinPlayer>(
            platform::media::PlaybinOptions{"fakesink sync=true", "fakesink sync=true"});
        form = std::make_unique<TfrmShelvorMain>(TestPrompts(), program.Paths(), std::move(player));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override {
        if (form && form->isVisible())
            form->close();
        form.reset();
    }

    QModelIndex Cell(int row, const char* field) {
        return form->GridModel().index(row, *form->GridModel().ColumnOf(field));
    }
    QPoint Centre(const QModelIndex& cell) { return form->dbgLib->visualRect(cell).center(); }
    QLineEdit* EditorOn(const QModelIndex& cell) {
        return qobject_cast<QLineEdit*>(form->dbgLib->indexWidget(cell));
    }
    QString PlayingFile() { return QString::fromStdString(form->cdsLib().FieldByName("FileName").AsString()); }

    // Double-clicks the first song's Song cell: it plays, and no editor opens.
    void PlayTheFirstSongByDoubleClick() {
        const QModelIndex song = Cell(0, "Song");
        QTest::mouseClick(form->dbgLib->viewport(), Qt::LeftButton, {}, Centre(song));
        QTest::mouseDClick(form->dbgLib->viewport(), Qt::LeftButton, {}, Centre(song));
        ASSERT_EQ(form->MediaPlayer().State(), PlayerState::Playing);
        // Past the time a click on the current cell waits to tell itself from a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        EXPECT_EQ(EditorOn(song), nullptr) << "a double click plays and does not edit";
    }

    // Waits until the player has gone on to the next song and plays it.
    void WaitForTheNextSong() {
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return form->cdsLib().RecNo() == 2 && form->MediaPlayer().State() == PlayerState::Playing;
        }, 10000)) << "the player did not go on to the second song";
        EXPECT_EQ(PlayingFile(), "Blur.wav");
    }

    LibraryProgramFolder program;
    std::vector<std::string> before;
    std::unique_ptr<TfrmShelvorMain> form;
};

TEST_F(ShelvorEditWhilePlayingTest, AnEditLandsOnItsOwnRowWhileThePlayerMovesOn) {
    PlayTheFirstSongByDoubleClick();
    const QModelIndex song = Cell(0, "Song");
    form->dbgLib->setFocus();
    QTest::keyClick(form->dbgLib, Qt::Key_F2);
    QLineEdit* editor = EditorOn(song);
    ASSERT_NE(editor, nullptr) << "F2 edits the current cell";
    QTest::keyClicks(editor, QStringLiteral("Dancing "));

    WaitForTheNextSong();
    // The editor is still open on its own row, with what was typed, and nothing is written yet.
    ASSERT_EQ(EditorOn(song), editor);
    EXPECT_EQ(editor->text(), "Dancing ");
    EXPECT_EQ(form->GridModel().data(song).toString(), "Waterloo");
    EXPECT_EQ(form->GridModel().data(Cell(1, "Artist")).toString(), "Blur");

    QTest::keyClicks(editor, QStringLiteral("Queen"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return EditorOn(song) == nullptr; }, 2000));
    EXPECT_EQ(form->GridModel().data(song).toString(), "Dancing Queen");
    // The grid, the cursor and the player are on the song the player plays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->dbgLib->currentIndex().row() == form->cdsLib().RecNo() - 1; }, 2000));
    EXPECT_NE(form->cdsLib().RecNo(), 1) << "the edit left the cursor on the edited row";

    form->close();
    const auto after = StoredRows(program / "Audio.xml");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NE(after[0].find("Song=\"Dancing Queen\""), std::string::npos) << after[0];
    EXPECT_EQ(std::regex_replace(after[0], std::regex(R"( Song="[^"]*")"), ""),
              std::regex_replace(before[0], std::regex(R"( Song="[^"]*")"), ""))
        << "only the song's title changed";
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_TRUE(TestPrompts().Log().empty());
}

TEST_F(ShelvorEditWhilePlayingTest, EscapeStillCancelsAnEditAfterThePlayerMovedOn) {
    PlayTheFirstSongByDoubleClick();
    const QModelIndex song = Cell(0, "Song");
    form->dbgLib->setFocus();
    // Typing starts an edit too, with what was typed.
    QTest::keyClicks(form->dbgLib, QStringLiteral("G"));
    QLineEdit* editor = EditorOn(song);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("immie"));

    WaitForTheNextSong();
    ASSERT_EQ(EditorOn(song), editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return EditorOn(song) == nullptr; }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->dbgLib->currentIndex().row() == form->cdsLib().RecNo() - 1; }, 2000));
    // Typing now edits the row the grid shows, the one playing: never the cancelled one.
    EXPECT_EQ(form->GridModel().data(song).toString(), "Waterloo");

    form->close();
    EXPECT_EQ(StoredRows(program / "Audio.xml"), before);
}

} // namespace
