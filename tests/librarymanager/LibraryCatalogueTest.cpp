// Opening, saving and emptying catalogues, and removing the rows of missing files.
#include "FileTypes.h"
#include "LibraryFixture.h"
#include "RemoveMissing.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A progress window whose user cancels or pauses at chosen rows.
class ScriptedProgress final : public ScanProgress {
public:
    int cancelAtUpdate = -1; // cancel once this many rows were shown
    int pauseAtUpdate = -1;  // pause there, resumed after a few idle calls
    int updates = 0;
    int idleCalls = 0;
    std::vector<std::string> files;
    int lastRemoved = 0;

    void SetHeading(const std::string&) override {}
    void SetPauseAvailable(bool) override {}
    void Show() override {}
    void UpdateProgress(const std::string&, const std::string& file, int scanned, int removed) override {
        ++updates;
        files.push_back(file);
        lastRemoved = removed;
        EXPECT_EQ(scanned, updates);
    }
    bool CancelRequested() const override { return cancelAtUpdate >= 0 && updates >= cancelAtUpdate; }
    bool PauseRequested() const override {
        return pauseAtUpdate >= 0 && updates >= pauseAtUpdate && idleCalls < 3;
    }
    void ProcessMessages(bool idle) override {
        if (idle)
            ++idleCalls;
    }
};

class RemoveMissingTest : public ::testing::Test {
protected:
    void SetUp() override {
        present1 = program.MediaFile("one.mp3");
        present2 = program.MediaFile("two.mp3");
        program.WriteCatalogue(AudioKind, {{{"FileName", "one.mp3"}, {"FullPath", present1}},
                                           {{"FileName", "gone1.mp3"}, {"FullPath", (program / "gone1.mp3").string()}},
                                           {{"FileName", "gone2.mp3"}, {"FullPath", (program / "gone2.mp3").string()}},
                                           {{"FileName", "two.mp3"}, {"FullPath", present2}},
                                           {{"FileName", "gone3.mp3"}, {"FullPath", (program / "gone3.mp3").string()}}});
        ASSERT_TRUE(library.Open(AudioKind, program.Folder().path()));
    }

    LibraryProgramFolder program;
    LibraryCatalogue library;
    std::string present1, present2;
};

TEST_F(RemoveMissingTest, RemovesExactlyTheRowsWhoseFileIsGone) {
    ScriptedProgress progress;
    const auto result = RemoveMissingFiles(library.Data(), progress);
    EXPECT_EQ(result.Removed, 3);
    EXPECT_FALSE(result.Cancelled);
    EXPECT_EQ(progress.lastRemoved, 3);
    EXPECT_EQ(ColumnOf(library.Data(), "FileName"), (std::vector<std::string>{"one.mp3", "two.mp3"}));
    // Nothing is written until the next saving point.
    EXPECT_EQ(program.Column(AudioKind, "FileName").size(), 5u);
    EXPECT_TRUE(library.Save());
    EXPECT_EQ(program.Column(AudioKind, "FileName"), (std::vector<std::string>{"one.mp3", "two.mp3"}));
}

TEST_F(RemoveMissingTest, EndsOnTheFirstRow) {
    ScriptedProgress progress;
    RemoveMissingFiles(library.Data(), progress);
    EXPECT_EQ(library.Data().RecNo(), 1);
}

TEST_F(RemoveMissingTest, CancelKeepsWhatWasRemovedAndStopsThere) {
    ScriptedProgress progress;
    progress.cancelAtUpdate = 2; // after one.mp3 and gone1.mp3 were shown
    const auto result = RemoveMissingFiles(library.Data(), progress);
    EXPECT_TRUE(result.Cancelled);
    // The row in hand when the cancel came (gone2) is still dealt with.
    EXPECT_EQ(result.Removed, 2);
    EXPECT_EQ(ColumnOf(library.Data(), "FileName"),
              (std::vector<std::string>{"one.mp3", "two.mp3", "gone3.mp3"}));
}

TEST_F(RemoveMissingTest, PauseWaitsThenGoesOn) {
    ScriptedProgress progress;
    progress.pauseAtUpdate = 1;
    const auto result = RemoveMissingFiles(library.Data(), progress);
    EXPECT_EQ(progress.idleCalls, 3);
    EXPECT_EQ(result.Removed, 3);
}

TEST(RemoveMissing, EveryRowMissingEmptiesTheCatalogue) {
    LibraryProgramFolder program;
    program.WriteCatalogue(VideoKind, {{{"Fullpath", "/nowhere/a.avi"}}, {{"Fullpath", "C:\\Video\\b.avi"}}});
    LibraryCatalogue library;
    ASSERT_TRUE(library.Open(VideoKind, program.Folder().path()));
    ScriptedProgress progress;
    EXPECT_EQ(RemoveMissingFiles(library.Data(), progress).Removed, 2);
    EXPECT_TRUE(library.Data().IsEmpty());
}

TEST(LibraryCatalogue, AMissingCatalogueIsExportedFromItsTemplateAndOpened) {
    LibraryProgramFolder program;
    LibraryCatalogue library;
    ASSERT_TRUE(library.Open(VideoKind, program.Folder().path()));
    EXPECT_TRUE(library.Active());
    EXPECT_EQ(testsupport::ReadAll(program / "Video.xml"),
              testsupport::ReadAll(LibraryProgramFolder::Template("Video.xml")));
    EXPECT_TRUE(library.Data().FieldIndex("Category"));
}

TEST(LibraryCatalogue, AnExistingFileIsOpenedWhateverItsCase) {
    LibraryProgramFolder program;
    program.WriteCatalogue(AudioKind, {{{"Artist", "x"}}});
    std::filesystem::rename(program / "Audio.xml", program / "audio.xml");
    LibraryCatalogue library;
    ASSERT_TRUE(library.Open(AudioKind, program.Folder().path()));
    EXPECT_EQ(library.Data().RecordCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(program / "Audio.xml"));
}

TEST(LibraryCatalogue, SavesOnlyWhenSomethingChanged) {
    LibraryProgramFolder program;
    program.WriteCatalogue(AudioKind, {{{"Artist", "x"}}});
    const auto before = std::filesystem::last_write_time(program / "Audio.xml");
    LibraryCatalogue library;
    ASSERT_TRUE(library.Open(AudioKind, program.Folder().path()));
    EXPECT_FALSE(library.Save());
    EXPECT_EQ(std::filesystem::last_write_time(program / "Audio.xml"), before);
    library.Data().Edit();
    library.Data().FieldByName("Artist").SetString("y");
    library.Data().Post();
    EXPECT_TRUE(library.Save());
    EXPECT_EQ(program.Column(AudioKind, "Artist"), std::vector<std::string>{"y"});
}

TEST(LibraryCatalogue, RemoveAllIsSavedAndSurvivesReopening) {
    LibraryProgramFolder program;
    program.WriteCatalogue(ImageKind, {{{"Filename", "a.jpg"}}, {{"Filename", "b.jpg"}}});
    {
        LibraryCatalogue library;
        ASSERT_TRUE(library.Open(ImageKind, program.Folder().path()));
        library.EmptyAll();
        EXPECT_TRUE(library.Save());
        EXPECT_FALSE(library.Save()); // nothing left to save
    }
    LibraryCatalogue reopened;
    ASSERT_TRUE(reopened.Open(ImageKind, program.Folder().path()));
    EXPECT_TRUE(reopened.Data().IsEmpty());
}

TEST(LibraryCatalogue, StoredPathsWithBackslashesAndOtherCaseAreFound) {
    LibraryProgramFolder program;
    const std::string file = program.MediaFile("Song.MP3");
    std::string stored = (program.Folder().path() / "MEDIA" / "song.mp3").string();
    std::replace(stored.begin(), stored.end(), '/', '\\');
    EXPECT_TRUE(LibraryFileExists(stored));
    EXPECT_EQ(LibraryFilePath(stored), std::filesystem::path(file));
    EXPECT_FALSE(LibraryFileExists(""));
    EXPECT_FALSE(LibraryFileExists((program / "media").string())); // a folder is no media file
}

} // namespace
