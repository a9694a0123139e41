// The playlist editor offscreen: loading and numbering, adding files and a folder's media files
// by the kind's file types, removing, moving, dragging, sorting across editors, and what each
// change writes.
#include "AccountsFixture.h"
#include "BasicProgress.h"
#include "PlaylistEditor.h"
#include "PlaylistFiles.h"
#include "QtTestMain.h"
#include "SelectDirectory.h"

#include <QAction>
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using platform::desktop::Button;
using ::testing::ElementsAre;

class PlaylistEditorTest : public ::testing::Test {
protected:
    void SetUp() override { TestPrompts().ClearLog(); }

    // The editor as EditPlaylist makes it, shown without blocking.
    std::unique_ptr<TfrmPlaylisteditor> Open(const std::string& file, bool isNew, int kind = 0) {
        auto editor = std::make_unique<TfrmPlaylisteditor>(context);
        editor->MediaKind = kind;
        editor->PlaylistFile = file;
        if (!isNew)
            editor->LoadPlaylist();
        editor->show();
        return editor;
    }

    std::vector<std::string> Column(TfrmPlaylisteditor& editor, int column) {
        std::vector<std::string> values;
        for (int row = 0; row < editor.lvPlayList->topLevelItemCount(); ++row)
            values.push_back(editor.lvPlayList->topLevelItem(row)->text(column).toStdString());
        return values;
    }

    AccountsProgramFolder program;
    PlaylistSortState sortState;
    PlaylistEditorContext context{TestPrompts(), program.Paths(), sortState, nullptr, nullptr};
};

TEST_F(PlaylistEditorTest, APlsOfThreeAndOneAddedFileIsWrittenAsFourEntries) {
    const auto file = program.Write("l.pls", "[playlist]\r\nFile1=/m/a.mp3\r\nFile2=/m/b.mp3\r\n"
                                             "File3=/m/c.mp3\r\nNumberOfEntries=3\r\nVersion=2\r\n").string();
    auto editor = Open(file, false);
    EXPECT_TRUE(editor->IsPls);
    EXPECT_THAT(Column(*editor, 0), ElementsAre("1", "2", "3"));
    EXPECT_THAT(Column(*editor, 1), ElementsAre("a.mp3", "b.mp3", "c.mp3"));
    EXPECT_FALSE(editor->btnDeleteItem->isEnabled());
    TestPrompts().QueueFiles({"/m/d.mp3"});
    editor->btnAddFiles->click();
    const auto& asked = TestPrompts().Log().back().file;
    EXPECT_EQ(asked.title, "Add file(s) to playlist");
    EXPECT_TRUE(asked.multiSelect);
    EXPECT_EQ(asked.filter, "Audio Files (*.mp3;*.wav;*.mid;*.wma)|*.mp3;*.wav;*.mid;*.wma|Any File (*.*)|*.*");
    EXPECT_THAT(Column(*editor, 0), ElementsAre("1", "2", "3", "4"));
    const auto saved = LoadPlaylistFile(file);
    EXPECT_TRUE(saved.IsPls);
    EXPECT_THAT(saved.Paths, ElementsAre("/m/a.mp3", "/m/b.mp3", "/m/c.mp3", "/m/d.mp3"));
    EXPECT_THAT(program.Read("l.pls"), ::testing::HasSubstr("NumberOfEntries=4\r\nVersion=2\r\n"));
}

TEST_F(PlaylistEditorTest, AddFolderTakesTheFilesOfTheKindsTypes) {
    for (const char* name : {"v/b.avi", "v/a.MPG", "v/song.mp3", "v/sub/c.wmv"})
        program.Write(name, "x");
    const std::string folder = (program / "v").string();
    bool subFolders = true;
    context.SelectFolder = [&](std::string& chosen, bool& inSubFolders) {
        chosen = folder;
        inSubFolders = subFolders;
        return true;
    };
    auto editor = Open((program / "films.m3u").string(), true, 1);
    editor->btnAddFolder->click();
    EXPECT_THAT(Column(*editor, 2), ElementsAre(folder + "/a.MPG", folder + "/b.avi", folder + "/sub/c.wmv"));
    EXPECT_EQ(program.Read("films.m3u"), folder + "/a.MPG\r\n" + folder + "/b.avi\r\n" + folder + "/sub/c.wmv\r\n");

    // An audio playlist takes the audio types, and only the chosen folder without subfolders.
    subFolders = false;
    auto audio = Open((program / "songs.m3u").string(), true, 0);
    audio->btnAddFolder->click();
    EXPECT_THAT(Column(*audio, 2), ElementsAre(folder + "/song.mp3"));
}

TEST_F(PlaylistEditorTest, NoFolderChosenAddsNothing) {
    context.SelectFolder = [](std::string&, bool&) { return false; };
    auto editor = Open((program / "x.m3u").string(), true);
    editor->btnAddFolder->click();
    EXPECT_EQ(editor->lvPlayList->topLevelItemCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(program / "x.m3u"));
}

TEST_F(PlaylistEditorTest, RemovingEveryRowWritesAnEmptyPlaylistAndTheEditorReportsEmpty) {
    const auto file = program.Write("l.m3u", "/m/a.mp3\r\n/m/b.mp3\r\n/m/c.mp3\r\n").string();
    auto editor = Open(file, false);
    editor->SelectRows({1});
    EXPECT_TRUE(editor->btnDeleteItem->isEnabled());
    TestPrompts().QueueButton(Button::Cancel);
    editor->btnDeleteItem->click();
    EXPECT_EQ(editor->Rows().Count(), 3u);
    EXPECT_EQ(TestPrompts().Messages().back().text, "Are you sure you want to remove the selected file(s)?");
    TestPrompts().QueueButton(Button::Yes);
    editor->btnDeleteItem->click();
    EXPECT_THAT(Column(*editor, 0), ElementsAre("1", "2"));
    EXPECT_EQ(program.Read("l.m3u"), "/m/a.mp3\r\n/m/c.mp3\r\n");

    editor->SelectRows({0, 1});
    TestPrompts().QueueButton(Button::Yes);
    QTest::keyClick(editor->lvPlayList, Qt::Key_Delete); // the Delete key does the same
    EXPECT_EQ(editor->Rows().Count(), 0u);
    EXPECT_EQ(program.Read("l.m3u"), "");

    int result = -1;
    context.ShowModal = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
    result = EditPlaylist(file, false, 0, context);
    EXPECT_EQ(result, kPlaylistEmpty);
}

TEST_F(PlaylistEditorTest, ANewPlaylistClosedEmptyWritesNothing) {
    context.ShowModal = [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Playlist Editor - new.m3u");
        return static_cast<int>(QDialog::Rejected);
    };
    EXPECT_EQ(EditPlaylist((program / "new.m3u").string(), true, 0, context), kPlaylistEmpty);
    EXPECT_FALSE(std::filesystem::exists(program / "new.m3u"));
}

TEST_F(PlaylistEditorTest, RelativeEntriesAreWrittenBackAsTheirFullPaths) {
    const auto file = program.Write("lists/rel.m3u", "a.mp3\r\nsub/b.mp3\r\n").string();
    auto editor = Open(file, false);
    editor->SelectRows({1});
    editor->miMoveUp1->trigger();
    const std::string base = (program / "lists").string() + "/";
    EXPECT_EQ(program.Read("lists/rel.m3u"), base + "sub/b.mp3\r\n" + base + "a.mp3\r\n");
}

TEST_F(PlaylistEditorTest, MovingAtTheEndsDoesNothingAndWritesNothing) {
    const std::string before = "/m/a.mp3\n/m/b.mp3\n"; // LF: any write would change the bytes
    const auto file = program.Write("l.m3u", before).string();
    auto editor = Open(file, false);
    editor->SelectRows({0});
    editor->miMoveUp1->trigger();
    editor->SelectRows({1});
    editor->miMoveDown1->trigger();
    EXPECT_EQ(program.Read("l.m3u"), before);

    editor->miMoveUp1->trigger();
    EXPECT_THAT(Column(*editor, 1), ElementsAre("b.mp3", "a.mp3"));
    EXPECT_THAT(Column(*editor, 0), ElementsAre("1", "2"));
    EXPECT_EQ(editor->FirstSelected(), 0u);
    EXPECT_EQ(program.Read("l.m3u"), "/m/b.mp3\r\n/m/a.mp3\r\n");
}

TEST_F(PlaylistEditorTest, DroppingMovesTheSelectedRowsAndOnlyDragsFromTheListAreTaken) {
    const auto file = program.Write("l.m3u", "/m/1.mp3\r\n/m/2.mp3\r\n/m/3.mp3\r\n/m/4.mp3\r\n").string();
    auto editor = Open(file, false);
    EXPECT_TRUE(editor->lvPlayList->AcceptsDragFrom(editor->lvPlayList));
    EXPECT_FALSE(editor->lvPlayList->AcceptsDragFrom(editor.get()));
    EXPECT_FALSE(editor->lvPlayList->AcceptsDragFrom(nullptr)); // from another program

    editor->SelectRows({1, 2});
    editor->lvPlayListDragDrop(0);
    EXPECT_THAT(Column(*editor, 1), ElementsAre("3.mp3", "2.mp3", "1.mp3", "4.mp3"));
    EXPECT_THAT(Column(*editor, 0), ElementsAre("1", "2", "3", "4"));
    EXPECT_EQ(program.Read("l.m3u"), "/m/3.mp3\r\n/m/2.mp3\r\n/m/1.mp3\r\n/m/4.mp3\r\n");

    editor->SelectRows({0});
    editor->lvPlayListDragDrop(3);
    EXPECT_THAT(Column(*editor, 1), ElementsAre("2.mp3", "1.mp3", "3.mp3", "4.mp3"));

    editor->SelectRows({0});
    editor->lvPlayListDragDrop(std::nullopt); // below the last row
    EXPECT_THAT(Column(*editor, 1), ElementsAre("2.mp3", "1.mp3", "3.mp3", "4.mp3"));
}

TEST_F(PlaylistEditorTest, SortingByAColumnCarriesOverToTheNextEditor) {
    const auto file = program.Write("l.m3u", "/z/b.mp3\r\n/y/C.mp3\r\n/x/a.mp3\r\n").string();
    auto editor = Open(file, false);
    editor->lvPlayListColumnClick(kNumberColumn);
    EXPECT_THAT(Column(*editor, 1), ElementsAre("b.mp3", "C.mp3", "a.mp3"));
    editor->lvPlayListColumnClick(kFileColumn);
    EXPECT_THAT(Column(*editor, 1), ElementsAre("a.mp3", "b.mp3", "C.mp3"));
    EXPECT_EQ(program.Read("l.m3u"), "/x/a.mp3\r\n/z/b.mp3\r\n/y/C.mp3\r\n");
    editor->lvPlayListColumnClick(kPathColumn);
    EXPECT_THAT(Column(*editor, 2), ElementsAre("/x/a.mp3", "/y/C.mp3", "/z/b.mp3"));
    editor->lvPlayListColumnClick(kFileColumn);
    editor.reset();

    auto next = Open(file, false);
    next->lvPlayListColumnClick(kFileColumn); // the column last sorted: the order reverses
    EXPECT_THAT(Column(*next, 1), ElementsAre("C.mp3", "b.mp3", "a.mp3"));
}

TEST_F(PlaylistEditorTest, AnUnwritablePlaylistShowsTheErrorAndKeepsTheRows) {
    const auto blocked = program.Write("blocked", "x");
    auto editor = Open((blocked / "l.m3u").string(), true);
    TestPrompts().QueueFiles({"/m/a.mp3"});
    editor->actAddFiles->trigger();
    EXPECT_EQ(editor->Rows().Count(), 1u);
    const auto messages = TestPrompts().Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().kind, platform::desktop::MessageKind::Error);
}

TEST(BasicProgressTest, StepsStopAtTheMaximumAndZeroItemsShowAnEmptyBar) {
    auto progress = ShowProgress("Loading playlist", 2);
    EXPECT_EQ(progress->windowTitle(), "Loading playlist");
    EXPECT_TRUE(progress->isVisible());
    for (int i = 0; i < 3; ++i)
        StepProgress(*progress);
    EXPECT_EQ(progress->Gauge1->value(), 2);
    CloseProgress(progress);
    EXPECT_EQ(progress, nullptr);
    auto empty = ShowProgress("Adding files to playlist", 0);
    EXPECT_EQ(empty->Gauge1->value(), 0);
    EXPECT_LT(empty->Gauge1->value(), empty->Gauge1->maximum());
}

TEST(SelectDirectoryTest, OkGivesTheSelectedFolderAndTheSubfolderFlag) {
    testsupport::TempFolder folder;
    std::filesystem::create_directory(folder / "music");
    TfrmSelDirectory picker;
    picker.show();
    EXPECT_EQ(picker.windowTitle(), "Select Directory");
    EXPECT_TRUE(picker.SelectedPath.empty());
    EXPECT_FALSE(picker.CheckBox1->isChecked());
    EXPECT_TRUE(picker.btnCancel->isDefault());
    picker.SelectPath((folder / "music").string());
    EXPECT_EQ(picker.SelectedPath, (folder / "music").string());
}

} // namespace
