// The main window offscreen, with prompts answered by the test and a fake player: switching
// catalogues, the search box, title clicks, the removal commands and their saving points,
// categories, adding files, closing, and the player bar with its previews.
#include "FakePlayer.h"
#include "FileTypes.h"
#include "LibraryFixture.h"
#include "QtTestMain.h"
#include "ShelvorMain.h"
#include "WaveFile.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

using platform::desktop::Button;

class SilentProgress final : public ScanProgress {
public:
    bool cancel = false;
    void SetHeading(const std::string&) override {}
    void SetPauseAvailable(bool) override {}
    void Show() override {}
    void UpdateProgress(const std::string&, const std::string&, int, int) override {}
    bool CancelRequested() const override { return cancel; }
    bool PauseRequested() const override { return false; }
    void ProcessMessages(bool) override {}
};

class ShelvorMainTest : public ::testing::Test {
protected:
    void SetUp() override { TestPrompts().ClearLog(); }
    void TearDown() override {
        if (form && form->isVisible())
            form->close();
        form.reset();
    }

    // Builds and shows the window (which opens the audio catalogue).
    void Start() {
        auto owned = std::make_unique<FakePlayer>();
        player = owned.get();
        form = std::make_unique<TfrmShelvorMain>(TestPrompts(), program.Paths(), std::move(owned));
        form->FRemovalProgressFactory = [] { return std::make_unique<SilentProgress>(); };
        form->FScanProgressFactory = [] { return std::make_unique<SilentProgress>(); };
        form->show();
    }

    std::vector<std::string> Shown(const std::string& field) {
        std::vector<std::string> values;
        const int column = *form->GridModel().ColumnOf(field);
        for (int row = 0; row < form->GridModel().rowCount(); ++row)
            values.push_back(form->GridModel().index(row, column).data().toString().toStdString());
        return values;
    }

    // After the test moved the catalogue's cursor: the grid follows it, as it does for the window.
    void RefreshCursor() {
        form->dbgLib->setCurrentIndex(form->GridModel().index(form->cdsLib().RecNo() - 1, 1));
    }

    // A small picture of one colour in the media folder, written as PNG whatever its name says.
    std::filesystem::path WritePicture(const std::string& name, const QColor& color, QSize size = {20, 10}) {
        const auto file = program / "media" / name;
        std::filesystem::create_directories(file.parent_path());
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(color);
        EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG")) << file;
        return file;
    }

    void Find(const QString& text) {
        form->eFind->setText(text);
        form->bbFind->click();
    }

    void SelectRows(const std::vector<int>& rows) {
        form->dbgLib->clearSelection();
        for (const int row : rows)
            form->dbgLib->selectionModel()->select(form->GridModel().index(row, 1),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    std::vector<CatalogueRow> AudioRows() const {
        return {{{"Artist", "Abba"}, {"Song", "Waterloo"}, {"Genre", "Pop"}, {"FileName", "w.mp3"},
                 {"FullPath", program.MediaFile("w.mp3")}},
                {{"Artist", "Blur"}, {"Song", "Song 2"}, {"Genre", "Rock"}, {"FileName", "s.mp3"},
                 {"FullPath", program.MediaFile("s.mp3")}},
                {{"Artist", "Cher"}, {"Song", "Believe"}, {"Genre", "Pop"}, {"FileName", "b.mp3"},
                 {"FullPath", program.MediaFile("b.mp3")}}};
    }

    // The audio catalogue shown with its second row deleted (not yet saved), and the file's
    // name taken by a folder, so that no save can replace it.
    void StartWithAnUnsavedDeletionThatCannotBeSaved() {
        program.WriteCatalogue(AudioKind, AudioRows());
        Start();
        SelectRows({1});
        TestPrompts().QueueButton(Button::Yes);
        form->miDelete1->trigger();
        ASSERT_EQ(form->GridModel().rowCount(), 2);
        std::filesystem::remove(program / "Audio.xml");
        std::filesystem::create_directories(program / "Audio.xml/held");
        TestPrompts().ClearLog();
    }

    LibraryProgramFolder program;
    FakePlayer* player = nullptr;
    std::unique_ptr<TfrmShelvorMain> form;
};

TEST_F(ShelvorMainTest, ShowingOpensTheAudioCatalogueWithItsColumns) {
    program.WriteCatalogue(AudioKind, AudioRows());
    Start();
    EXPECT_EQ(form->windowTitle(), "Media Library");
    EXPECT_EQ(form->SelectedKind(), AudioKind);
    EXPECT_EQ(Shown("Artist"), (std::vector<std::string>{"Abba", "Blur", "Cher"}));
    EXPECT_TRUE(form->dbgLib->isColumnHidden(*form->GridModel().ColumnOf("Row_ID")));
    EXPECT_EQ(form->stRecordCount->text(), "  1 - 3 Item(s)");
    EXPECT_FALSE(form->miEditCategory1->isEnabled());
    EXPECT_TRUE(form->ScrollBox1->isHidden());
    EXPECT_FALSE(form->BitBtn2->isVisible());
    // Browse mode: tags are editable, file columns are not.
    const auto& model = form->GridModel();
    EXPECT_TRUE(model.flags(model.index(0, *model.ColumnOf("Artist"))) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, *model.ColumnOf("FullPath"))) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, *model.ColumnOf("Length"))) & Qt::ItemIsEditable);
}

TEST_F(ShelvorMainTest, TheFullPathColumnTakesTheSpareWidthButNeverLessThanForty) {
    program.WriteCatalogue(AudioKind, AudioRows());
    Start();
    const int fullPath = *form->GridModel().ColumnOf("FullPath");
    form->resize(1400, 600);
    QApplication::processEvents();
    const int wide = form->dbgLib->columnWidth(fullPath);
    EXPECT_GT(wide, 40);
    form->resize(200, 600);
    QApplication::processEvents();
    EXPECT_EQ(form->dbgLib->columnWidth(fullPath), 40);
}

// The grid once showed "2…" for every year at every window width.
TEST_F(ShelvorMainTest, ShortColumnsShowTheirValuesAndTitlesWholeAtAnyWidth) {
    auto rows = AudioRows();
    rows[0]["Year"] = "2003";
    rows[1]["Year"] = "1999";
    rows[0]["Length"] = "00:03:45";
    program.WriteCatalogue(AudioKind, rows);
    Start();
    QAbstractItemView* grid = form->dbgLib;
    for (const int width : {200, 700, 1400}) {
        form->resize(width, 600);
        QApplication::processEvents();
        for (const char* field : {"Year", "Genre", "Length"}) {
            const int column = *form->GridModel().ColumnOf(field);
            EXPECT_GE(form->dbgLib->columnWidth(column), grid->sizeHintForColumn(column)) << field << " at " << width;
            EXPECT_GE(form->dbgLib->columnWidth(column), form->dbgLib->horizontalHeader()->sectionSizeHint(column))
                << field << " at " << width;
        }
    }
}

TEST_F(ShelvorMainTest, PlayerButtonsShowMediaSymbolsWithTheirHints) {
    Start();
    const std::pair<QPushButton*, const char*> buttons[] = {
        {form->bbPrior, "Prior file"}, {form->bbPlay, "Play"}, {form->BitBtn8, "Pause"},
        {form->BitBtn7, "Stop"}, {form->bbNext, "Next file"}};
    for (const auto& [button, hint] : buttons) {
        EXPECT_FALSE(button->icon().isNull()) << hint;
        EXPECT_TRUE(button->text().isEmpty()) << hint;
        EXPECT_EQ(button->toolTip(), hint);
    }
}

TEST_F(ShelvorMainTest, SwitchingKindSavesPendingEditsClearsFilterAndSortAndExportsAMissingCatalogue) {
    program.WriteCatalogue(AudioKind, AudioRows());
    Start();
    // An in-place edit, a filter and a sort on the audio catalogue.
    auto& model = form->GridModel();
    ASSERT_TRUE(model.setData(model.index(0, *model.ColumnOf("Genre")), QStringLiteral("Disco")));
    Find("b");
    form->dbgLibTitleClick(*model.ColumnOf("Artist"));
    EXPECT_TRUE(form->cdsLib().Filtered());
    ASSERT_FALSE(std::filesystem::exists(program / "Video.xml"));

    form->SelectKind(VideoKind);
    EXPECT_EQ(program.Column(AudioKind, "Genre"), (std::vector<std::string>{"Disco", "Rock", "Pop"}));
    EXPECT_TRUE(std::filesystem::exists(program / "Video.xml"));
    EXPECT_TRUE(form->cdsLib().Active());
    EXPECT_TRUE(form->dbgLib->isEnabled());
    EXPECT_TRUE(form->miEditCategory1->isEnabled());
    EXPECT_FALSE(form->ScrollBox1->isHidden());
    EXPECT_FALSE(form->Panel2->isHidden());

    form->SelectKind(AudioKind);
    EXPECT_FALSE(form->cdsLib().Filtered());
    EXPECT_EQ(form->cdsLib().IndexName(), "");
    EXPECT_EQ(Shown("Artist"), (std::vector<std::string>{"Abba", "Blur", "Cher"}));
}

TEST_F(ShelvorMainTest, FindAndClearFilterTheGrid) {
    program.WriteCatalogue(AudioKind, AudioRows());
    Start();
    Find("SONG");
    EXPECT_EQ(Shown("Artist"), std::vector<std::string>{"Blur"});
    EXPECT_EQ(form->stRecordCount->text(), "  1 - 1 Item(s)");
    Find("it's");
    EXPECT_TRUE(Shown("Artist").empty());
    EXPECT_TRUE(TestPrompts().Log().empty()); // a quote raises no error
    form->BitBtn3->click();
    EXPECT_TRUE(form->eFind->text().isEmpty());
    EXPECT_EQ(Shown("Artist").size(), 3u);
}

// The search box ignores the case of every script's letters, not only of Latin ones.
TEST_F(ShelvorMainTest, FindIgnoresTheCaseOfEveryScript) {
    const std::string road = "\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0";  // Дорога
    const std::string shadow = "\xCE\xA3\xCE\xBA\xCE\xB9\xCE\xAC";                 // Σκιά
    const std::string turtle = "\xC5\xBB\xC3\xB3\xC5\x82w";                         // Żółw
    program.WriteCatalogue(AudioKind,
                           {{{"Artist", road}, {"Song", "One"}, {"FileName", "1.mp3"}, {"FullPath", program.MediaFile("1.mp3")}},
                            {{"Artist", "Plain"}, {"Song", shadow}, {"FileName", "2.mp3"}, {"FullPath", program.MediaFile("2.mp3")}},
                            {{"Artist", "Plain"}, {"Album", turtle}, {"FileName", "3.mp3"}, {"FullPath", program.MediaFile("3.mp3")}}});
    Start();
    const std::pair<const char*, const char*> cases[] = {
        {"\xD0\xB4\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", "1.mp3"}, // дорога
        {"\xD0\x94\xD0\x9E\xD0\xA0\xD0\x9E\xD0\x93\xD0\x90", "1.mp3"}, // ДОРОГА
        {"\xCF\x83\xCE\xBA\xCE\xB9\xCE\xAC", "2.mp3"},                     // σκιά
        {"\xCE\xA3\xCE\x9A\xCE\x99\xCE\x86", "2.mp3"},                     // ΣΚΙΆ
        {"\xC5\xBC\xC3\xB3\xC5\x82w", "3.mp3"},                              // żółw
        {"\xC5\xBB\xC3\x93\xC5\x81W", "3.mp3"},                              // ŻÓŁW
    };
    for (const auto& [typed, file] : cases) {
        Find(QString::fromUtf8(typed));
        EXPECT_EQ(Shown("FileName"), std::vector<std::string>{file}) << typed;
    }
}

TEST_F(ShelvorMainTest, TitleClicksSortAscendingThenDescendingWithTheTitleBold) {
    program.WriteCatalogue(AudioKind, AudioRows());
    Start();
    const int song = *form->GridModel().ColumnOf("Song");
    const int artist = *form->GridModel().ColumnOf("Artist");
    form->dbgLib->horizontalHeader()->sectionClicked(song);
    EXPECT_EQ(Shown("Song"), (std::vector<std::string>{"Believe", "Song 2", "Waterloo"}));
    EXPECT_TRUE(form->GridModel().headerData(song, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    form->dbgLib->horizontalHeader()->sectionClicked(song);
    EXPECT_EQ(Shown("Song"), (std::vector<std::string>{"Waterloo", "Song 2", "Believe"}));
    form->dbgLib->horizontalHeader()->sectionClicked(artist);
    EXPECT_EQ(Shown("Artist"), (std::vector<std::string>{"Abba", "Blur", "Cher"}));
    EXPECT_FALSE(form->GridModel().headerData(song, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(form->FSort.Indexes().size(), 3u);
}

TEST_F(ShelvorMainTest, RemoveMissingIsSavedAtTheNextSavingPoint) {
    auto rows = AudioRows();
    rows[1]["FullPath"] = (program / "gone.mp3").string();
    program.WriteCatalogue(AudioKind, rows);
    Start();
    form->miRemoveMissing1->trigger();
    EXPECT_EQ(Shown("Artist"), (std::vector<std::string>{"Abba", "Cher"}));
    EXPECT_EQ(program.Column(AudioKind, "Artist").size(), 3u); // not yet
    form->SelectKind(ImageKind);
    EXPECT_EQ(program.Column(AudioKind, "Artist"), (std::vector<std::string>{"Abba", "Cher"}));
}

TEST_F(ShelvorMainTest, RemoveMissingCancelledAtOnceStillHandlesTheFirstRow) {
    auto rows = AudioRows();
    rows[0]["FullPath"] = (program / "gone.mp3").string();
    rows[1]["FullPath"] = (program / "gone2.mp3").string();
    program.WriteCatalogue(AudioKind, rows);
    Start();
    form->FRemovalProgressFactory = [] {
        auto progress = std::make_unique<SilentProgress>();
        progress->cancel = true;
        return progress;
    };
    form->miRemoveMissing1->trigger();
    EXPECT_EQ(Shown("Artist"), (std::vector<std::string>{"Blur", "Cher"}));
}

TEST_F(ShelvorMainTest, RemoveAllAskedAndAnsweredNoKeepsEverything) {
    program.WriteCatalogue(AudioKind, AudioRows());
    Start();
    TestPrompts().QueueButton(Button::No);
    form->miRemoveAll1->trigger();
    ASSERT_EQ(TestPrompts().Messages().size(), 1u);
    EXPECT_EQ(TestPrompts().Messages()[0].text,
              "Are you sure you want to remove all files from the library?");
    EXPECT_EQ(Shown("Artist").size(), 3u);
}

TEST_F(ShelvorMainTest, RemoveAllSurvivesCloseAndReopen) {
    program.WriteCatalogue(AudioKind, AudioRows());
    Start();
    TestPrompts().QueueButton(Button::Yes);
    form->miRemoveAll1->trigger();
    EXPECT_EQ(form->GridModel().rowCount(), 0);
    form->close();
    form.reset();
    EXPECT_TRUE(program.Column(AudioKind, "Artist").empty());
    Start();
    EXPECT_EQ(form->GridModel().rowCount(), 0);
}

TEST_F(ShelvorMainTest, RemoveSelectedDeletesTheSelectedRowsOnYes) {
    program.WriteCatalogue(AudioKind, AudioRows());
    Start();
    SelectRows({0, 2});
    TestPrompts().QueueButton(Button::Cancel);
    form->miDelete1->trigger();
    EXPECT_EQ(Shown("Artist").size(), 3u);
    SelectRows({0, 2});
    TestPrompts().QueueButton(Button::Yes);
    form->miDelete1->trigger();
    EXPECT_EQ(TestPrompts().Messages().back().text, "Remove selected file(s) from library?");
    EXPECT_EQ(Shown("Artist"), std::vector<std::string>{"Blur"});
}

TEST_F(ShelvorMainTest, EditCategorySetsTheAnswerOnEverySelectedRow) {
    program.WriteCatalogue(VideoKind, {{{"Filename", "a.avi"}, {"Category", "Old"}},
                                       {{"Filename", "b.avi"}, {"Category", "Other"}},
                                       {{"Filename", "c.avi"}, {"Category", "Old"}}});
    Start();
    form->SelectKind(VideoKind);
    // Sorted by category, an edited row moves: the rows must still be found.
    form->dbgLibTitleClick(*form->GridModel().ColumnOf("Category"));
    SelectRows({0, 1});
    form->cdsLib().SetRecNo(1);
    TestPrompts().QueueInput(std::string("Holidays"));
    form->miEditCategory1->trigger();
    const auto& asked = TestPrompts().Log().back();
    EXPECT_EQ(asked.title, "Change");
    EXPECT_EQ(asked.prompt, "Category");
    EXPECT_EQ(asked.value, "Old");
    form->SelectKind(AudioKind); // a saving point
    EXPECT_EQ(program.Column(VideoKind, "Category"),
              (std::vector<std::string>{"Holidays", "Other", "Holidays"}));
}

TEST_F(ShelvorMainTest, AddFileUsesTheOpenFilterAndSavesTheNewRows) {
    Start();
    const std::string one = program.Folder().Write("media/one.WAV", WaveFileBytes(1)).string();
    const std::string two = program.Folder().Write("media/two.wav", WaveFileBytes(1)).string();
    TestPrompts().QueueFiles({one});
    form->miAddFile1->trigger();
    ASSERT_FALSE(TestPrompts().Log().empty());
    EXPECT_EQ(TestPrompts().Log().back().file.filter,
              "All Audio files (*.MP3;*.WAV;*.MID)| *.MP3;*.WAV;*.MID|MP3 Files (*.MP3)|*.MP3|"
              "WAV Files (*.WAV)|*.WAV|MID Files (*.MID)|*.MID");
    EXPECT_TRUE(TestPrompts().Log().back().file.multiSelect);
    TestPrompts().QueueFiles({two});
    form->miAddFile1->trigger();
    EXPECT_EQ(program.Column(AudioKind, "FileName"), (std::vector<std::string>{"one.WAV", "two.wav"}));
    // Browse mode is back on afterwards.
    const auto& model = form->GridModel();
    EXPECT_FALSE(model.flags(model.index(0, *model.ColumnOf("FileName"))) & Qt::ItemIsEditable);
}

TEST_F(ShelvorMainTest, SearchComputerScansTheChosenFolderAndSaves) {
    Start();
    form->SelectKind(ImageKind);
    const auto folder = program.Folder().Write("pictures/beach.jpg", std::string(2048, 'x')).parent_path();
    program.Folder().Write("pictures/notes.txt", "x");
    bool shown = false;
    form->FShowModal = [&](QDialog& dialog) {
        auto& search = dynamic_cast<TfrmSearchPC&>(dialog);
        shown = true;
        EXPECT_EQ(search.seMin->value(), 30);
        EXPECT_FALSE(search.eCategory->isHidden());
        search.eDirectory->setText(QString::fromStdString(folder.string()));
        search.eCategory->setText(QStringLiteral("Summer"));
        search.seMin->setValue(0);
        search.BitBtn1->click();
    };
    form->miSearchComputer1->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(program.Column(ImageKind, "Filename"), std::vector<std::string>{"beach.jpg"});
    EXPECT_EQ(program.Column(ImageKind, "Category"), std::vector<std::string>{"Summer"});
    EXPECT_EQ(Shown("Filename"), std::vector<std::string>{"beach.jpg"});
}

TEST_F(ShelvorMainTest, SearchDialogOfTheAudioCatalogueHidesTheCategory) {
    Start();
    bool shown = false;
    form->FShowModal = [&](QDialog& dialog) {
        auto& search = dynamic_cast<TfrmSearchPC&>(dialog);
        shown = true;
        EXPECT_EQ(search.seMin->value(), 100);
        EXPECT_TRUE(search.eCategory->isHidden());
        EXPECT_TRUE(search.llCategory->isHidden());
    };
    form->miSearchComputer1->trigger();
    EXPECT_TRUE(shown);
}

TEST_F(ShelvorMainTest, ClosingWritesTheSixCategoryLists) {
    program.WriteCatalogue(AudioKind, AudioRows());
    program.WriteCatalogue(VideoKind, {{{"Filename", "a.avi"}, {"Category", "Films"}}});
    Start();
    auto& model = form->GridModel();
    ASSERT_TRUE(model.setData(model.index(2, *model.ColumnOf("Genre")), QStringLiteral("Dance")));
    form->close();
    for (const char* list : {"AudioArtist.c1t", "AudioAlbum.c1t", "AudioGenre.c1t", "AudioYear.c1t",
                             "VidCat.c1t", "ImgCat.c1t"})
        EXPECT_TRUE(std::filesystem::exists(program / list)) << list;
    EXPECT_EQ(testsupport::ReadAll(program / "AudioGenre.c1t"), "Dance\r\nPop\r\nRock\r\n");
    EXPECT_EQ(testsupport::ReadAll(program / "VidCat.c1t"), "Films\r\n");
}

TEST_F(ShelvorMainTest, ShiftClickAddsTheRangeBetweenTheAnchorAndTheClickedRow) {
    std::vector<CatalogueRow> rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back({{"Artist", "A" + std::to_string(i)}});
    program.WriteCatalogue(AudioKind, rows);
    Start();
    form->cdsLib().SetRecNo(2);
    form->dbgLibMouseUp(Qt::NoModifier);
    EXPECT_EQ(form->FSelectAnchor, 2);
    form->dbgLib->clearSelection();
    form->cdsLib().SetRecNo(5);
    form->dbgLibMouseUp(Qt::ShiftModifier);
    auto selected = form->SelectedRecNos();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(form->cdsLib().RecNo(), 5);
    EXPECT_EQ(form->FSelectAnchor, 2);
}

TEST_F(ShelvorMainTest, PlayerBarDrivesThePlayerAndTheGrid) {
    program.WriteCatalogue(AudioKind, AudioRows());
    Start();
    form->bbPlay->click();
    EXPECT_EQ(player->loaded.filename(), "w.mp3");
    EXPECT_EQ(form->SoundLevel->value(), 7000);
    form->bbNext->click();
    EXPECT_EQ(player->loaded.filename(), "s.mp3");
    EXPECT_EQ(form->dbgLib->currentIndex().row(), 1);
    form->SoundLevel->setValue(1234);
    EXPECT_EQ(player->volume, 1234);
    player->Finish();
    EXPECT_EQ(player->loaded.filename(), "b.mp3");
    player->Finish();
    EXPECT_EQ(player->loaded.filename(), "w.mp3");
    EXPECT_EQ(form->stRecordCount->text(), "  1 - 3 Item(s)");
}

TEST_F(ShelvorMainTest, ImageCatalogueShowsThePictureOfTheRowAndStopsThePlayer) {
    const auto red = WritePicture("red.png", Qt::red);
    // A picture whose extension lies is read by its content.
    const auto disguised = WritePicture("blue.jpg", Qt::blue);
    program.WriteCatalogue(ImageKind, {{{"Filename", "red.png"}, {"Fullpath", red.string()}},
                                       {{"Filename", "blue.jpg"}, {"Fullpath", disguised.string()}}});
    program.WriteCatalogue(AudioKind, AudioRows());
    Start();
    form->bbPlay->click();
    ASSERT_EQ(player->state, platform::media::PlayerState::Playing);
    form->SelectKind(ImageKind);
    EXPECT_EQ(player->state, platform::media::PlayerState::Stopped);
    EXPECT_FALSE(form->Image1->isHidden());
    EXPECT_TRUE(form->Panel2->isHidden());
    EXPECT_EQ(form->Image1->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
    form->bbNext->click();
    EXPECT_EQ(form->Image1->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
    Find("red");
    EXPECT_EQ(form->Image1->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(ShelvorMainTest, ThePreviewBoxScrollsALargePictureButNeverTheVideoPanel) {
    const auto big = WritePicture("big.png", Qt::green, {1500, 1500});
    program.WriteCatalogue(ImageKind, {{{"Filename", "big.png"}, {"Fullpath", big.string()}}});
    Start();
    form->SelectKind(ImageKind);
    QApplication::processEvents();
    EXPECT_TRUE(form->ScrollBox1->verticalScrollBar()->isVisible());
    EXPECT_TRUE(form->ScrollBox1->horizontalScrollBar()->isVisible());
    form->SelectKind(VideoKind);
    QApplication::processEvents();
    EXPECT_FALSE(form->Panel2->isHidden());
    EXPECT_FALSE(form->ScrollBox1->verticalScrollBar()->isVisible());
    EXPECT_FALSE(form->ScrollBox1->horizontalScrollBar()->isVisible());
}

TEST_F(ShelvorMainTest, AnUnreadablePictureShowsAnErrorBoxAndTheWindowGoesOn) {
    const std::string bad = program.MediaFile("broken.png");
    program.WriteCatalogue(ImageKind, {{{"Filename", "broken.png"}, {"Fullpath", bad}}});
    Start();
    form->SelectKind(ImageKind);
    ASSERT_EQ(TestPrompts().Messages().size(), 1u);
    EXPECT_EQ(TestPrompts().Messages()[0].kind, platform::desktop::MessageKind::Error);
    EXPECT_TRUE(form->cdsLib().Active());
    EXPECT_EQ(form->GridModel().rowCount(), 1);
    EXPECT_TRUE(form->dbgLib->isEnabled());
}

TEST_F(ShelvorMainTest, ACatalogueThatCannotBeReadLeavesTheGridDisabled) {
    program.WriteCatalogue(AudioKind, AudioRows());
    program.Folder().Write("Video.xml", "<DATAPACKET broken");
    Start();
    form->SelectKind(VideoKind);
    EXPECT_FALSE(form->cdsLib().Active());
    EXPECT_FALSE(form->dbgLib->isEnabled());
    ASSERT_EQ(TestPrompts().Messages().size(), 1u);
    EXPECT_EQ(TestPrompts().Messages()[0].kind, platform::desktop::MessageKind::Error);
    form->bbFind->click();      // nothing happens
    form->miRemoveAll1->trigger();
    form->bbPlay->click();
    EXPECT_EQ(TestPrompts().Messages().size(), 1u);
    form->SelectKind(AudioKind);
    EXPECT_TRUE(form->dbgLib->isEnabled());
    EXPECT_EQ(Shown("Artist").size(), 3u);
}

TEST_F(ShelvorMainTest, ClosingWhenTheCatalogueCannotBeSavedKeepsTheWindowAndItsRows) {
    StartWithAnUnsavedDeletionThatCannotBeSaved();
    form->close();
    ASSERT_EQ(TestPrompts().Messages().size(), 1u);
    EXPECT_EQ(TestPrompts().Messages()[0].kind, platform::desktop::MessageKind::Error);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->GridModel().rowCount(), 2);
    // Once the catalogue can be written again, closing saves it.
    std::filesystem::remove_all(program / "Audio.xml");
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(program.Column(AudioKind, "Artist"), (std::vector<std::string>{"Abba", "Cher"}));
}

TEST_F(ShelvorMainTest, SwitchingKindWhenTheCatalogueCannotBeSavedStaysOnIt) {
    StartWithAnUnsavedDeletionThatCannotBeSaved();
    form->SelectKind(VideoKind);
    ASSERT_EQ(TestPrompts().Messages().size(), 1u);
    EXPECT_EQ(TestPrompts().Messages()[0].kind, platform::desktop::MessageKind::Error);
    // The tree names the catalogue the grid shows, so that what is added goes where it belongs.
    EXPECT_EQ(form->SelectedKind(), AudioKind);
    EXPECT_EQ(Shown("Artist"), (std::vector<std::string>{"Abba", "Cher"}));
    EXPECT_FALSE(form->miEditCategory1->isEnabled());
    std::filesystem::remove_all(program / "Audio.xml");
    form->SelectKind(VideoKind);
    EXPECT_EQ(form->SelectedKind(), VideoKind);
    EXPECT_EQ(program.Column(AudioKind, "Artist"), (std::vector<std::string>{"Abba", "Cher"}));
}


TEST_F(ShelvorMainTest, TheSelectedRowsAreRemovedAlsoWithoutDistinctRowIds) {
    std::string xml = testsupport::ReadAll(LibraryProgramFolder::Template("Audio.xml"));
    xml.replace(xml.find("<ROWDATA></ROWDATA>"), 19,
                "<ROWDATA><ROW Artist=\"A\"/><ROW Artist=\"B\"/><ROW Row_ID=\"7\" Artist=\"C\"/>"
                "<ROW Row_ID=\"7\" Artist=\"D\"/></ROWDATA>");
    program.Folder().Write("Audio.xml", xml);
    Start();
    SelectRows({1, 3});
    TestPrompts().QueueButton(Button::Yes);
    form->miDelete1->trigger();
    EXPECT_EQ(Shown("Artist"), (std::vector<std::string>{"A", "C"}));
}

TEST_F(ShelvorMainTest, DeleteInTheGridRemovesTheCurrentRowOnceConfirmed) {
    program.WriteCatalogue(AudioKind, AudioRows());
    Start();
    form->dbgLib->setFocus();
    form->cdsLib().SetRecNo(2);
    RefreshCursor();
    TestPrompts().QueueButton(Button::Cancel);
    QTest::keyClick(form->dbgLib, Qt::Key_Delete);
    ASSERT_EQ(TestPrompts().Messages().size(), 1u);
    EXPECT_EQ(TestPrompts().Messages()[0].text, "Delete record?");
    EXPECT_EQ(TestPrompts().Messages()[0].kind, platform::desktop::MessageKind::Confirmation);
    EXPECT_EQ(Shown("Artist"), (std::vector<std::string>{"Abba", "Blur", "Cher"}));

    TestPrompts().QueueButton(Button::Ok);
    QTest::keyClick(form->dbgLib, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Shown("Artist"), (std::vector<std::string>{"Abba", "Cher"}));
    EXPECT_EQ(form->stRecordCount->text(), "  2 - 2 Item(s)");
    // Like every removal, it reaches the file at the next saving point.
    form->close();
    EXPECT_EQ(program.Column(AudioKind, "Artist"), (std::vector<std::string>{"Abba", "Cher"}));
}

TEST_F(ShelvorMainTest, DeleteInAnEmptyGridAsksNothing) {
    Start();
    form->dbgLib->setFocus();
    QTest::keyClick(form->dbgLib, Qt::Key_Delete);
    EXPECT_TRUE(TestPrompts().Messages().empty());
}

TEST_F(ShelvorMainTest, ASearchThatFailsStillSavesWhatItFoundAndReportsTheError) {
    Start();
    form->SelectKind(ImageKind);
    const auto folder = program.Folder().Write("pictures/beach.jpg", std::string(2048, 'x')).parent_path();
    form->FShowModal = [&](QDialog& dialog) {
        auto& search = dynamic_cast<TfrmSearchPC&>(dialog);
        SearchRequest request = search.MakeRequest(folder.string());
        request.MinSizeKB = 0;
        form->RunFolderSearch(request);
        throw std::runtime_error("the disk went away");
    };
    form->miSearchComputer1->trigger();
    EXPECT_EQ(program.Column(ImageKind, "Filename"), std::vector<std::string>{"beach.jpg"});
    // The scan's closing line, then the error.
    ASSERT_EQ(TestPrompts().Messages().size(), 2u);
    EXPECT_EQ(TestPrompts().Messages()[0].text.rfind("The scan added 1 file.", 0), 0u);
    EXPECT_NE(TestPrompts().Messages()[1].text.find("the disk went away"), std::string::npos);
    // Browse mode is back: the file columns are read-only again.
    const auto& model = form->GridModel();
    EXPECT_FALSE(model.flags(model.index(0, *model.ColumnOf("Fullpath"))) & Qt::ItemIsEditable);
}

// Files of other types and files too small are counted apart in the closing line.
TEST_F(ShelvorMainTest, ASearchNamesWhatItAddedAndWhatItLeftOutForTypeAndSize) {
    Start();
    form->SelectKind(ImageKind);
    const auto folder = program.Folder().Write("shots/big.jpg", std::string(4096, 'x')).parent_path();
    program.Folder().Write("shots/tiny.jpg", std::string(512, 'x'));
    program.Folder().Write("shots/notes.txt", "text");
    program.Folder().Write("shots/clip.mp4", "video");
    form->FShowModal = [&](QDialog& dialog) {
        auto& search = dynamic_cast<TfrmSearchPC&>(dialog);
        SearchRequest request = search.MakeRequest(folder.string());
        request.MinSizeKB = 1;
        form->RunFolderSearch(request);
    };
    form->miSearchComputer1->trigger();
    EXPECT_EQ(program.Column(ImageKind, "Filename"), std::vector<std::string>{"big.jpg"});
    ASSERT_EQ(TestPrompts().Messages().size(), 1u);
    const std::string text = TestPrompts().Messages()[0].text;
    EXPECT_EQ(text.rfind("The scan added 1 file. It left out 2 files of other types than *.", 0), 0u) << text;
    EXPECT_NE(text.find(" and 1 file of 1 KB or less. The types are set under File Types, the "
                        "smallest size in the search."),
              std::string::npos)
        << text;
}

TEST_F(ShelvorMainTest, AfterASearchTheCursorStaysOnItsRowInTheFirstColumn) {
    program.WriteCatalogue(ImageKind, {{{"Filename", "a.jpg"}}, {{"Filename", "b.jpg"}}, {{"Filename", "c.jpg"}}});
    Start();
    form->SelectKind(ImageKind);
    const auto folder = program.Folder().Write("found/new.jpg", std::string(2048, 'x')).parent_path();
    form->dbgLib->setCurrentIndex(form->GridModel().index(0, *form->GridModel().ColumnOf("Category")));
    form->FShowModal = [&](QDialog& dialog) {
        auto& search = dynamic_cast<TfrmSearchPC&>(dialog);
        SearchRequest request = search.MakeRequest(folder.string());
        request.MinSizeKB = 0;
        form->RunFolderSearch(request);
    };
    form->miSearchComputer1->trigger();
    ASSERT_EQ(form->GridModel().rowCount(), 4);
    // The scan leaves the cursor on the row it added last.
    EXPECT_EQ(form->cdsLib().RecNo(), 4);
    EXPECT_EQ(form->dbgLib->currentIndex().row(), 3);
    EXPECT_EQ(form->dbgLib->currentIndex().column(), 1); // the first shown column: "#" is hidden
    EXPECT_TRUE(form->dbgLib->isColumnHidden(0));
}

TEST_F(ShelvorMainTest, FullPathCellsStayOnOneLine) {
    Start();
    EXPECT_FALSE(form->dbgLib->wordWrap());
}

// Qt's warnings while the grid edits a cell in place, caught for one test.
class QtWarnings {
public:
    QtWarnings() { previous_ = qInstallMessageHandler(&QtWarnings::Record); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    static std::vector<std::string>& Caught() {
        static std::vector<std::string> caught;
        return caught;
    }

private:
    static void Record(QtMsgType type, const QMessageLogContext&, const QString& message) {
        // The offscreen platform's own notice about window size hints is no fault of the grid.
        if (type != QtDebugMsg && type != QtInfoMsg && !message.contains(QLatin1String("propagateSizeHints")))
            Caught().push_back(message.toStdString());
    }
    QtMessageHandler previous_;
};

TEST_F(ShelvorMainTest, EditingACellInPlaceSavesItWithoutAWarningAlsoWhenTheRowMoves) {
    program.WriteCatalogue(AudioKind, AudioRows());
    Start();
    form->dbgLibTitleClick(*form->GridModel().ColumnOf("Artist"));
    QtWarnings warnings;
    QtWarnings::Caught().clear();
    auto editCell = [&](int row, const char* field, const QString& text) {
        const QModelIndex cell = form->GridModel().index(row, *form->GridModel().ColumnOf(field));
        form->dbgLib->setCurrentIndex(cell);
        form->dbgLib->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(form->dbgLib->indexWidget(cell));
        ASSERT_NE(editor, nullptr) << field;
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    // A tag that keeps the row in place, then one that moves it under the sort order.
    editCell(1, "Genre", QStringLiteral("Britpop"));
    QTRY_COMPARE_WITH_TIMEOUT(Shown("Genre"), (std::vector<std::string>{"Pop", "Britpop", "Pop"}), 20000);
    editCell(0, "Artist", QStringLiteral("Zappa"));
    QTRY_COMPARE_WITH_TIMEOUT(Shown("Artist"), (std::vector<std::string>{"Blur", "Cher", "Zappa"}), 20000);
    EXPECT_TRUE(QtWarnings::Caught().empty()) << QtWarnings::Caught().front();
    form->close();
    EXPECT_EQ(program.Column(AudioKind, "Artist"), (std::vector<std::string>{"Zappa", "Blur", "Cher"}));
    EXPECT_EQ(program.Column(AudioKind, "Genre"), (std::vector<std::string>{"Pop", "Britpop", "Pop"}));
}

// Which of a catalogue's columns the grid edits in place, by field.
struct CatalogueColumns {
    std::vector<const char*> editable;
    std::vector<const char*> readOnly;
};

TEST_F(ShelvorMainTest, EveryEditableColumnOpensItsEditorAfterAnyCatalogueSwitch) {
    const auto picture = WritePicture("red.png", Qt::red);
    program.WriteCatalogue(AudioKind, {AudioRows()[0]});
    program.WriteCatalogue(VideoKind, {{{"Filename", "v.avi"}, {"Fullpath", program.MediaFile("v.avi")}}});
    program.WriteCatalogue(ImageKind, {{{"Filename", "red.png"}, {"Fullpath", picture.string()}}});
    const std::map<int, CatalogueColumns> catalogues = {
        {AudioKind, {{"Artist", "Song", "Album", "Year", "Genre"}, {"Length", "FileName", "FullPath"}}},
        {VideoKind, {{"Category"}, {"Filename", "Length", "Fullpath"}}},
        {ImageKind, {{"Category"}, {"Filename", "Filesize", "Fullpath"}}}};
    Start();
    // F2 on a cell, as the user opens its editor.
    auto editorAfterF2 = [&](const char* field) -> QLineEdit* {
        const QModelIndex cell = form->GridModel().index(0, *form->GridModel().ColumnOf(field));
        form->dbgLib->setCurrentIndex(cell);
        QTest::keyClick(form->dbgLib, Qt::Key_F2);
        return qobject_cast<QLineEdit*>(form->dbgLib->indexWidget(cell));
    };
    int edits = 0;
    for (const int kind : {AudioKind, VideoKind, AudioKind, ImageKind, AudioKind, ImageKind, VideoKind,
                           ImageKind, AudioKind}) {
        form->SelectKind(kind);
        for (const char* field : catalogues.at(kind).readOnly)
            EXPECT_EQ(editorAfterF2(field), nullptr) << field << " of catalogue " << kind;
        for (const char* field : catalogues.at(kind).editable) {
            auto* editor = editorAfterF2(field);
            ASSERT_NE(editor, nullptr) << field << " of catalogue " << kind;
            const QString text = QStringLiteral("e%1").arg(++edits);
            editor->selectAll();
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
            // The grid writes the cell once the editor has handled the key.
            QTRY_COMPARE_WITH_TIMEOUT(Shown(field), std::vector<std::string>{text.toStdString()}, 20000);
        }
    }
    form->close();
    // The last round of edits of each catalogue reached its file.
    EXPECT_EQ(program.Column(AudioKind, "Artist"), std::vector<std::string>{"e21"});
    EXPECT_EQ(program.Column(AudioKind, "Genre"), std::vector<std::string>{"e25"});
    EXPECT_EQ(program.Column(VideoKind, "Category"), std::vector<std::string>{"e19"});
    EXPECT_EQ(program.Column(ImageKind, "Category"), std::vector<std::string>{"e20"});
}

} // namespace
