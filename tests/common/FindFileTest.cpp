#include "FindFile.h"

#include "MediaProbeFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Stands in for the dialog: records what it was shown and cancels or pauses at a chosen entry.
struct ProgressLog {
    int updates = 0;
    int idlePolls = 0;
    std::vector<std::string> headings;
    std::vector<std::string> files;
    std::vector<std::string> paths; // folder and file of each entry shown
    int cancelAfter = -1; // cancel once this many entries were shown
    int pauseAfter = -1;  // pause once this many entries were shown ...
    int pausePolls = 0;   // ... for this many idle polls
};

class TestProgress final : public ScanProgress {
public:
    explicit TestProgress(ProgressLog& log) : log_(log) {}
    void SetHeading(const std::string& heading) override { log_.headings.push_back(heading); }
    void SetPauseAvailable(bool) override {}
    void Show() override {}
    void UpdateProgress(const std::string& folder, const std::string& file, int, int) override {
        ++log_.updates;
        log_.files.push_back(file);
        log_.paths.push_back(folder + file);
    }
    bool CancelRequested() const override { return log_.cancelAfter >= 0 && log_.updates >= log_.cancelAfter; }
    bool PauseRequested() const override {
        return log_.pauseAfter >= 0 && log_.updates >= log_.pauseAfter && log_.idlePolls < log_.pausePolls;
    }
    void ProcessMessages(bool idle) override { log_.idlePolls += idle ? 1 : 0; }

private:
    ProgressLog& log_;
};

class FindFileTest : public ::testing::Test {
protected:
    FindFileTest() {
        finder_.ProgressFactory = [this] { return std::make_unique<TestProgress>(log_); };
        finder_.DataSet = &table_;
    }

    void UseCatalogue(const char* templateName, std::int32_t kind) {
        table_.LoadFromFile(fs::path(HALVIK_TEMPLATES_DIR) / templateName);
        finder_.FileKind = kind;
    }

    std::vector<std::string> Column(const char* name) {
        std::vector<std::string> values;
        for (table_.First(); !table_.Eof(); table_.Next())
            values.push_back(table_.FieldByName(name).AsString());
        return values;
    }

    std::string Folder(const std::string& relative = "") const {
        return (folder_.path() / relative).string() + (relative.empty() ? "" : "/");
    }

    void Scan(const std::string& relative = "") {
        finder_.SetPath(relative.empty() ? folder_.path().string() : Folder(relative));
        finder_.Execute();
    }

    testsupport::TempFolder folder_;
    platform::data::Dataset table_;
    TFindFile finder_;
    ProgressLog log_;
};

TEST_F(FindFileTest, SizeMustExceedTheMinimumStrictly) {
    UseCatalogue("Image.xml", TFindFile::kImage);
    folder_.Write("exact.jpg", std::string(1024, 'x'));
    folder_.Write("larger.jpg", std::string(1025, 'x'));
    finder_.MinSizeKB = 1;
    Scan();
    EXPECT_EQ(Column("FileName"), std::vector<std::string>{"larger.jpg"});
    EXPECT_EQ(Column("FileSize"), std::vector<std::string>{"1025"});
}

TEST_F(FindFileTest, DotEntriesAndFoldersAreScannedButNotAdded) {
    UseCatalogue("Image.xml", TFindFile::kImage);
    folder_.Write("a.jpg", "a");
    folder_.Write("b.jpg", "b");
    fs::create_directory(folder_ / "sub");
    folder_.Write("sub/c.jpg", "c");
    Scan();
    EXPECT_EQ(finder_.ScannedCount, 5);
    EXPECT_EQ(finder_.AddedCount, 2);
    EXPECT_EQ(log_.headings, std::vector<std::string>{""});
    ASSERT_GE(log_.files.size(), 2u);
    EXPECT_EQ(log_.files[0], ".");
    EXPECT_EQ(log_.files[1], "..");
}

TEST_F(FindFileTest, VideoCategoryStaysWithTheFirstFolderAndImagesGetTheirOwn) {
    const auto wav = testsupport::WavBytes(8000, 1, 8, 1);
    folder_.Write("Films/Drama/a.wav", wav);
    folder_.Write("Films/Drama/Old/b.wav", wav);
    const std::string drama = Folder("Films/Drama");
    const std::string expected = drama.substr(1, drama.size() - 2);

    UseCatalogue("Video.xml", TFindFile::kVideo);
    finder_.FileMask = "*.wav";
    finder_.InSubFolders = true;
    Scan("Films/Drama");
    EXPECT_EQ(Column("Category"), (std::vector<std::string>{expected, expected}));
    EXPECT_EQ(Column("Length"), (std::vector<std::string>{"00:01", "00:01"}));

    TFindFile images;
    images.ProgressFactory = CreateSilentScanProgress;
    platform::data::Dataset imageTable;
    imageTable.LoadFromFile(fs::path(HALVIK_TEMPLATES_DIR) / "Image.xml");
    images.DataSet = &imageTable;
    images.FileKind = TFindFile::kImage;
    images.FileMask = "*.wav";
    images.InSubFolders = true;
    images.SetPath(drama);
    images.Execute();
    std::vector<std::string> categories;
    for (imageTable.First(); !imageTable.Eof(); imageTable.Next())
        categories.push_back(imageTable.FieldByName("Category").AsString());
    EXPECT_EQ(categories, (std::vector<std::string>{drama.substr(1), drama.substr(1) + "Old/"}));
}

TEST_F(FindFileTest, RootFolderCategoryIsTheWholeFolder) {
    UseCatalogue("Image.xml", TFindFile::kImage);
    finder_.AddImageFile("x.jpg", "10", "/");
    UseCatalogue("Video.xml", TFindFile::kVideo);
    finder_.AddVideoFile("missing.avi", "10", "/");
    EXPECT_EQ(finder_.Category, "/") << "derived even though the file is not added";
}

// Names that differ only in case are two files on Linux: both get a row, once.
TEST_F(FindFileTest, DuplicatesCompareTheExactPath) {
    UseCatalogue("Image.xml", TFindFile::kImage);
    folder_.Write("Case.jpg", "x");
    folder_.Write("case.jpg", "x");
    Scan();
    EXPECT_EQ(finder_.AddedCount, 2);
    Scan();
    EXPECT_EQ(finder_.AddedCount, 2) << "a rescan adds nothing";
    finder_.AddFile((folder_ / "case.jpg").string());
    auto names = Column("FileName");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Case.jpg", "case.jpg"}));
    finder_.CheckDupes = false;
    Scan();
    EXPECT_EQ(finder_.AddedCount, 4);
}

TEST_F(FindFileTest, DuplicatesCountRowsFromBeforeAndFromDuringTheScan) {
    UseCatalogue("Image.xml", TFindFile::kImage);
    table_.Append();
    table_.FieldByName("FileName").SetString("old.jpg");
    table_.FieldByName("FullPath").SetString(Folder() + "old.jpg");
    table_.Post();
    folder_.Write("old.jpg", "x");
    folder_.Write("new.jpg", "x");
    finder_.FileMask = "*.jpg;n*"; // new.jpg comes up twice in one scan
    Scan();
    EXPECT_EQ(Column("FileName"), (std::vector<std::string>{"old.jpg", "new.jpg"}));

    platform::data::Dataset other = table_.Clone(); // a row added elsewhere between scans
    other.Append();
    other.FieldByName("FileName").SetString("later.jpg");
    other.FieldByName("FullPath").SetString(Folder() + "later.jpg");
    other.Post();
    folder_.Write("later.jpg", "x");
    Scan();
    finder_.AddFile((folder_ / "new.jpg").string());
    EXPECT_EQ(Column("FileName"), (std::vector<std::string>{"old.jpg", "new.jpg", "later.jpg"}));
}

// A FIFO named like a media file once froze the program: opening it waits for a writer.
TEST_F(FindFileTest, OnlyRegularFilesAreOpened) {
    UseCatalogue("Audio.xml", TFindFile::kAudio);
    finder_.FileMask = "*.mp3";
    const auto fifo = folder_ / "x.mp3";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, folder_ / "link.mp3");
    finder_.AddFile(fifo.string());
    finder_.AddFiles({fifo.string(), (folder_ / "link.mp3").string()});
    finder_.MinSizeKB = -1; // even a size limit below zero lets no FIFO through
    Scan();
    EXPECT_EQ(finder_.AddedCount, 0);
    EXPECT_EQ(table_.RecordCount(), 0);
}

// A name that is not UTF-8 cannot be stored and opened again: it is left out, and the outcome
// says how many were and names the first few with their odd bytes escaped.
TEST_F(FindFileTest, NamesThatAreNotUtf8AreLeftOutAndReported) {
    UseCatalogue("Image.xml", TFindFile::kImage);
    folder_.Write("Bj\xC3\xB6rk.jpg", "x");
    for (int i = 0; i < 7; ++i)
        folder_.Write("odd\xFF\xFE" + std::to_string(i) + ".jpg", "x");
    Scan();
    EXPECT_EQ(Column("FileName"), std::vector<std::string>{"Bj\xC3\xB6rk.jpg"});
    EXPECT_EQ(finder_.UnstorableCount, 7);
    ASSERT_EQ(finder_.UnstorableNames.size(), TFindFile::kNamedUnstorable);
    for (const auto& name : finder_.UnstorableNames) {
        EXPECT_TRUE(name.starts_with(Folder() + "odd\\xFF\\xFE")) << name;
        EXPECT_TRUE(name.ends_with(".jpg")) << name;
    }
    const std::string report = finder_.UnstorableReport();
    EXPECT_TRUE(report.starts_with("7 files were left out")) << report;
    EXPECT_NE(report.find(finder_.UnstorableNames.front()), std::string::npos) << report;
    finder_.AddFile(Folder() + "odd\xFF\xFE" "0.jpg");
    EXPECT_EQ(finder_.UnstorableCount, 8);
    EXPECT_EQ(table_.RecordCount(), 1);
}

// A name holding a character that a catalogue file cannot carry (most control characters, the
// noncharacters U+FFFE and U+FFFF) would come back from the saved file changed: the row could
// not open its file, and every rescan would add it again. Such files are left out like names
// that are not UTF-8; tabs and line breaks are stored as they are.
TEST_F(FindFileTest, NamesACatalogueCannotCarryAreLeftOutAndReported) {
    UseCatalogue("Image.xml", TFindFile::kImage);
    const std::vector<std::string> kept = {"tab\tx.jpg", "line\nbreak.jpg", "Bj\xC3\xB6rk.jpg"};
    const std::vector<std::string> leftOut = {"bell\x07.jpg", "esc\x1B[1m.jpg", "non\xEF\xBF\xBE.jpg"};
    for (const auto& name : kept)
        folder_.Write(name, "x");
    for (const auto& name : leftOut)
        folder_.Write(name, "x");
    for (int round = 0; round < 2; ++round) {
        Scan();
        // What a rescan after a save and a load compares with.
        table_.LoadFromBytes(table_.SaveToBytes());
        auto names = Column("FileName");
        std::sort(names.begin(), names.end());
        auto expected = kept;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << round;
    }
    EXPECT_EQ(finder_.UnstorableCount, 6);
    const std::string report = finder_.UnstorableReport();
    EXPECT_TRUE(report.starts_with("6 files were left out")) << report;
    EXPECT_NE(report.find(Folder() + "bell\\x07.jpg"), std::string::npos) << report;
    EXPECT_EQ(report.find('\x1B'), std::string::npos) << report; // shown escaped, not raw
}

// A path longer than the catalogue's path column would be stored cut: the row could not open
// its file, and every rescan would add the file again. Such files are left out and reported.
TEST_F(FindFileTest, PathsLongerThanTheCatalogueHoldsAreLeftOutAndReported) {
    UseCatalogue("Image.xml", TFindFile::kImage);
    finder_.InSubFolders = true;
    std::string deep;
    for (char c = 'a'; c <= 'g'; ++c)
        deep += (deep.empty() ? "" : "/") + std::string(200, c);
    folder_.Write("near.jpg", "x");
    folder_.Write(deep + "/far.jpg", "x");
    for (int round = 0; round < 2; ++round) {
        Scan();
        EXPECT_EQ(Column("FileName"), std::vector<std::string>{"near.jpg"}) << round;
    }
    EXPECT_EQ(finder_.LongPathCount, 2);
    ASSERT_EQ(finder_.LongPathNames.size(), 2u);
    EXPECT_EQ(finder_.LongPathNames.front(), Folder(deep) + "far.jpg");
    const std::string report = finder_.UnstorableReport();
    EXPECT_TRUE(report.starts_with("2 files were left out because the path is longer than 1300 characters"))
        << report;
    EXPECT_NE(report.find(Folder(deep) + "far.jpg"), std::string::npos) << report;
    finder_.AddFile(Folder(deep) + "far.jpg");
    EXPECT_EQ(table_.RecordCount(), 1);
    EXPECT_EQ(finder_.LongPathCount, 3);
    // The outcome stands on its own once the caller has closed its catalogue.
    const std::string later = finder_.UnstorableReport();
    table_.Close();
    EXPECT_EQ(finder_.UnstorableReport(), later);
}

TEST_F(FindFileTest, MasksAreUsedInOrderAndAFileMatchingTwoIsAddedTwice) {
    UseCatalogue("Image.xml", TFindFile::kImage);
    finder_.CheckDupes = false;
    folder_.Write("a.jpg", "a");
    folder_.Write("b.png", "b");
    finder_.FileMask = "*.png;;a*";
    Scan();
    EXPECT_EQ(Column("FileName"), (std::vector<std::string>{"b.png", "a.jpg"}));
    finder_.FileMask = "*.JPG;a*";
    Scan();
    EXPECT_EQ(finder_.AddedCount, 4);
}

TEST_F(FindFileTest, CancelEndsTheWholeScanAtOnce) {
    UseCatalogue("Image.xml", TFindFile::kImage);
    finder_.FileMask = "*.jpg";
    finder_.InSubFolders = true;
    for (const char* name : {"a/1.jpg", "a/2.jpg", "a/3.jpg", "b/4.jpg", "b/5.jpg"})
        folder_.Write(name, "x");
    log_.cancelAfter = 3;
    Scan();
    EXPECT_TRUE(finder_.Cancel);
    EXPECT_EQ(finder_.ScannedCount, 3);
    EXPECT_EQ(finder_.AddedCount, 3);
    EXPECT_EQ(log_.updates, 3);
}

TEST_F(FindFileTest, PausedScanAddsTheSameAsAnUnpausedOne) {
    UseCatalogue("Image.xml", TFindFile::kImage);
    finder_.InSubFolders = true;
    for (const char* name : {"a/1.jpg", "a/2.jpg", "b/3.jpg"})
        folder_.Write(name, "x");
    log_.pauseAfter = 2;
    log_.pausePolls = 4;
    Scan();
    EXPECT_EQ(log_.idlePolls, 4);
    EXPECT_FALSE(finder_.Pause);
    const auto pausedNames = Column("FullPath");

    platform::data::Dataset plain;
    plain.LoadFromFile(fs::path(HALVIK_TEMPLATES_DIR) / "Image.xml");
    TFindFile unpaused;
    unpaused.ProgressFactory = CreateSilentScanProgress;
    unpaused.DataSet = &plain;
    unpaused.FileKind = TFindFile::kImage;
    unpaused.InSubFolders = true;
    unpaused.SetPath(folder_.path().string());
    unpaused.Execute();
    EXPECT_EQ(unpaused.ScannedCount, finder_.ScannedCount);
    EXPECT_EQ(unpaused.AddedCount, finder_.AddedCount);
    std::vector<std::string> plainNames;
    for (plain.First(); !plain.Eof(); plain.Next())
        plainNames.push_back(plain.FieldByName("FullPath").AsString());
    EXPECT_EQ(plainNames, pausedNames);
}

TEST_F(FindFileTest, HiddenFilesAreListedButHiddenFoldersAndFolderLinksAreNotWalked) {
    UseCatalogue("Image.xml", TFindFile::kImage);
    finder_.FileMask = "*.jpg";
    finder_.InSubFolders = true;
    folder_.Write(".hidden.jpg", "x");
    folder_.Write(".secret/in.jpg", "x");
    folder_.Write("real/r.jpg", "x");
    fs::create_directory_symlink(folder_.path(), folder_ / "real" / "loop");
    Scan();
    auto names = Column("FileName");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden.jpg", "r.jpg"}));
}

TEST_F(FindFileTest, AudioRowsTakeTagAndLengthAndFallBackToTheFileName) {
    UseCatalogue("Audio.xml", TFindFile::kAudio);
    folder_.Write("Track01.part2.wav", testsupport::WavBytes(8000, 1, 16, 2.5));
    folder_.Write("notes.wav", "not a sound");
    ASSERT_TRUE(testsupport::MakeMp3(folder_ / "tagged.mp3", 3.5,
                                     "-b:a 64k -id3v2_version 3 -metadata title=Title -metadata artist=Artist "
                                     "-metadata album=Album -metadata date=1999 -metadata genre=Rock"));
    finder_.FileMask = "*.wav;*.mp3";
    Scan();
    EXPECT_EQ(finder_.ScannedCount, 3);
    EXPECT_EQ(finder_.AddedCount, 2) << "the text file is not a sound";
    EXPECT_EQ(Column("Song"), (std::vector<std::string>{"Track01", "Title"}));
    EXPECT_EQ(Column("Length"), (std::vector<std::string>{"00:02", "00:03"}));
    EXPECT_EQ(Column("Artist"), (std::vector<std::string>{"", "Artist"}));
    EXPECT_EQ(Column("Album"), (std::vector<std::string>{"", "Album"}));
    EXPECT_EQ(Column("Year"), (std::vector<std::string>{"", "1999"}));
    EXPECT_EQ(Column("Genre"), (std::vector<std::string>{"", "Rock"}));
    EXPECT_EQ(Column("FullPath")[1], Folder() + "tagged.mp3");
}

TEST_F(FindFileTest, ImageSizeBeyond32BitsIsClamped) {
    UseCatalogue("Image.xml", TFindFile::kImage);
    const auto big = folder_ / "big.jpg";
    folder_.Write("big.jpg", "");
    fs::resize_file(big, 3'000'000'000ULL); // sparse
    finder_.AddFile(big.string());
    EXPECT_EQ(Column("FileSize"), std::vector<std::string>{"2147483647"});
}

TEST_F(FindFileTest, AddFilesAddsInListOrderWithTheDesignedHeading) {
    UseCatalogue("Image.xml", TFindFile::kImage);
    finder_.ProgressLabel = "Images";
    std::vector<std::string> paths;
    for (const char* name : {"c.jpg", "a.jpg", "b.jpg"})
        paths.push_back(folder_.Write(name, "x").string());
    paths.insert(paths.begin() + 1, (folder_ / "missing.jpg").string());
    finder_.AddFiles(paths);
    EXPECT_EQ(Column("FileName"), (std::vector<std::string>{"c.jpg", "a.jpg", "b.jpg"}));
    EXPECT_TRUE(log_.headings.empty()) << "AddFiles keeps the dialog's own heading";
    EXPECT_EQ(finder_.ScannedCount, 4);
}

TEST_F(FindFileTest, SetPathIgnoresMissingFoldersAndAddsTheSlash) {
    finder_.SetPath(folder_.path().string());
    EXPECT_EQ(finder_.Path(), folder_.path().string() + "/");
    finder_.SetPath((folder_ / "missing").string());
    EXPECT_EQ(finder_.Path(), folder_.path().string() + "/");
    finder_.SetPath("");
    EXPECT_EQ(finder_.Path(), folder_.path().string() + "/");
}

// The catalogue is read by programs started elsewhere, and a rescan compares paths as text: a
// folder typed relative to this program's current folder, or with "." and ".." in it, is kept
// as the one absolute path that the rows of every scan of it share.
TEST_F(FindFileTest, FolderIsKeptAbsoluteAndWithoutDotsSoRowsNeitherDependOnTheCurrentFolderNorRepeat) {
    UseCatalogue("Image.xml", TFindFile::kImage);
    folder_.Write("sub/a.jpg", "x");
    const std::string sub = Folder("sub");
    const std::string spellings[] = {
        fs::relative(folder_ / "sub", fs::current_path()).string(),
        Folder() + "./sub/../sub/.",
        Folder("sub"),
    };
    for (const auto& spelling : spellings) {
        TFindFile finder;
        finder.DataSet = &table_;
        finder.FileKind = TFindFile::kImage;
        finder.SetPath(spelling);
        EXPECT_EQ(finder.Path(), sub) << spelling;
        finder.Execute();
    }
    EXPECT_EQ(Column("FullPath"), std::vector<std::string>{sub + "a.jpg"});
}

TEST_F(FindFileTest, ListFilesMatchesMixedCaseAndWalksSubfoldersWhenAsked) {
    folder_.Write("a.MP3", "x");
    folder_.Write("b.mp3", "x");
    folder_.Write("c.txt", "x");
    folder_.Write("sub/d.Mp3", "x");
    fs::create_directory(folder_ / "album.mp3");
    const std::string root = folder_.path().string() + "/";
    finder_.SetPath(root);
    finder_.FileMask = "*.mp3";
    auto listed = finder_.ListFiles();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{root + "a.MP3", root + "album.mp3", root + "b.mp3"}));

    finder_.InSubFolders = true;
    listed = finder_.ListFiles();
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed.back(), root + "sub/d.Mp3") << "a folder's own entries come first";
}

// Probes run ahead of the adders on worker threads; the rows still follow the walk, files
// read from their headers and files left to the discoverer alike, and unreadable files and
// duplicates are left out as before.
TEST_F(FindFileTest, VideoRowsFollowTheWalkWhileProbesRunAhead) {
    UseCatalogue("Video.xml", TFindFile::kVideo);
    ASSERT_TRUE(testsupport::MakeVideo(folder_ / "native.avi", 2.5, "-c:v mpeg4 -an"));
    ASSERT_TRUE(testsupport::MakeVideo(folder_ / "other.ogv", 1.5, "-c:v libtheora -an"));
    const std::string native = testsupport::ReadAll(folder_ / "native.avi");
    const std::string other = testsupport::ReadAll(folder_ / "other.ogv");
    fs::remove(folder_ / "native.avi");
    fs::remove(folder_ / "other.ogv");
    for (int folder = 0; folder < 3; ++folder) {
        for (int i = 0; i < 12; ++i) {
            const std::string stem = "f" + std::to_string(folder) + "/clip" + std::to_string(i);
            if (i % 5 == 4)
                folder_.Write(stem + ".avi", "not a film");
            else if (i % 3 == 0)
                folder_.Write(stem + ".ogv", other);
            else
                folder_.Write(stem + ".avi", native);
        }
    }
    // A row from before the scan: its file is left out.
    table_.Append();
    table_.FieldByName("FullPath").SetString(Folder("f1") + "clip1.avi");
    table_.FieldByName("Length").SetString("old");
    table_.Post();
    finder_.FileMask = "*.avi;*.ogv";
    finder_.InSubFolders = true;
    Scan();

    // The rows follow the entries as the progress showed them, in the walk's order.
    std::vector<std::string> expected{Folder("f1") + "clip1.avi"};
    std::vector<std::string> lengths{"old"};
    for (const auto& path : log_.paths) {
        if (!path.ends_with(".avi") && !path.ends_with(".ogv"))
            continue;
        if (path == Folder("f1") + "clip1.avi" || testsupport::ReadAll(path) == "not a film")
            continue;
        expected.push_back(path);
        lengths.push_back(path.ends_with(".ogv") ? "00:01" : "00:02");
    }
    ASSERT_EQ(expected.size(), 1u + 3 * 10 - 1);
    EXPECT_EQ(Column("FullPath"), expected);
    EXPECT_EQ(Column("Length"), lengths);
    EXPECT_EQ(finder_.AddedCount, static_cast<int>(expected.size()) - 1);
}

} // namespace
