// The main window's playlist lists offscreen: one file per tab, adding, editing, creating
// (through the editor) and removing entries.
#include "OstrelTestSupport.h"

#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using platform::desktop::Button;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class OstrelPlaylistListTest : public OstrelWindowTest {
protected:
    void SetUp() override {
        OstrelWindowTest::SetUp();
        program.WriteUsers({{{"Username", "alice"}, {"Port", "30000"}}, {{"Username", "bob"}, {"Port", "30001"}}});
        std::filesystem::create_directories(program / "Users");
    }
    QString Shown(int row) const { return form->lvPlayList->topLevelItem(row)->text(0); }
};

TEST_F(OstrelPlaylistListTest, EachTabShowsItsListFile) {
    // The user manager's old spelling and the server's both name the list.
    program.Write("Users/Alice/AudioPlaylist.lst", "/lists/rock.m3u\r\nC:\\Lists\\jazz.pls\r\n");
    program.Write("Users/Alice/VideoPlayList.lst", "/lists/films.m3u\r\n");
    Start();
    // The tab tells the kind; the column is the same in both.
    EXPECT_EQ(form->lvPlayList->headerItem()->text(0), "Playlist");
    ASSERT_EQ(form->lvPlayList->topLevelItemCount(), 2);
    EXPECT_EQ(Shown(0), "rock.m3u");
    EXPECT_EQ(Shown(1), "jazz.pls");
    EXPECT_EQ(form->PlaylistEntries()[1].Path, "C:\\Lists\\jazz.pls");
    EXPECT_FALSE(form->btnEditPlayList->isEnabled());
    form->lvPlayList->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(form->btnEditPlayList->isEnabled());
    EXPECT_TRUE(form->btnDeletePlayList->isEnabled());

    form->tcPlaylist->setCurrentIndex(1);
    EXPECT_EQ(form->PlaylistKind, 1);
    EXPECT_EQ(form->lvPlayList->headerItem()->text(0), "Playlist");
    ASSERT_EQ(form->lvPlayList->topLevelItemCount(), 1);
    EXPECT_EQ(Shown(0), "films.m3u");
    EXPECT_FALSE(form->btnEditPlayList->isEnabled());

    form->DBGrid1->selectRow(1);
    EXPECT_EQ(form->lvPlayList->topLevelItemCount(), 0);
}

TEST_F(OstrelPlaylistListTest, AddOnTheVideoTabWritesOnlyTheVideoList) {
    Start();
    form->tcPlaylist->setCurrentIndex(1);
    TestPrompts().QueueFiles({"/lists/films.m3u"});
    form->btnAddPlayList->click();
    TestPrompts().QueueFiles({"/lists/films.m3u"}); // the same file may be listed twice
    form->btnAddPlayList->click();
    const auto& asked = TestPrompts().Log().back().file;
    EXPECT_EQ(asked.title, "Select playlist file");
    EXPECT_EQ(asked.filter, "Playlist Files (*.pls;*.m3u)|*.pls;*.m3u|All Files (*.*)|*.*");
    EXPECT_EQ(program.Read("Users/alice/VideoPlayList.lst"), "/lists/films.m3u\r\n/lists/films.m3u\r\n");
    EXPECT_FALSE(std::filesystem::exists(program / "Users/alice/AudioPlayList.lst"));
    EXPECT_EQ(form->lvPlayList->topLevelItemCount(), 2);
}

TEST_F(OstrelPlaylistListTest, DeleteRemovesTheLineButNotThePlaylist) {
    const auto playlist = program.Write("lists/a.m3u", "/a.mp3\r\n");
    program.Write("Users/alice/AudioPlayList.lst", playlist.string() + "\r\n/lists/b.m3u\r\n");
    Start();
    form->lvPlayList->topLevelItem(0)->setSelected(true);
    TestPrompts().QueueButton(Button::No);
    form->btnDeletePlayList->click();
    EXPECT_EQ(form->lvPlayList->topLevelItemCount(), 2);
    TestPrompts().QueueButton(Button::Yes);
    form->btnDeletePlayList->click();
    EXPECT_EQ(TestPrompts().Messages().back().text, "Delete selected playlist?");
    EXPECT_EQ(program.Read("Users/alice/AudioPlayList.lst"), "/lists/b.m3u\r\n");
    EXPECT_TRUE(std::filesystem::exists(playlist));
}

// A list file that cannot be written is reported, and the list goes back to what the file holds.
TEST_F(OstrelPlaylistListTest, AListThatCannotBeSavedIsReportedAndShowsTheFile) {
    // A folder in the list file's place cannot be replaced by the saved list.
    std::filesystem::create_directories(program / "Users/alice/AudioPlayList.lst/inside");
    Start();
    ASSERT_EQ(form->lvPlayList->topLevelItemCount(), 0);
    TestPrompts().QueueFiles({"/lists/c.m3u"});
    form->btnAddPlayList->click();
    EXPECT_THAT(TestPrompts().Messages().back().text, HasSubstr("AudioPlayList.lst"));
    EXPECT_EQ(form->lvPlayList->topLevelItemCount(), 0);
    EXPECT_TRUE(form->PlaylistEntries().empty());
}

TEST_F(OstrelPlaylistListTest, EditOpensTheEditorOnTheFileOrSaysItIsMissing) {
    const auto playlist = program.Write("lists/a.m3u", "/a.mp3\r\n/b.mp3\r\n");
    program.Write("Users/alice/AudioPlayList.lst", playlist.string() + "\r\n/gone/x.m3u\r\n");
    Start();
    int rows = -1;
    OnModal<TfrmPlaylisteditor>([&](TfrmPlaylisteditor& editor) {
        rows = static_cast<int>(editor.Rows().Count());
        EXPECT_EQ(editor.windowTitle(), "Playlist Editor - a.m3u");
        EXPECT_EQ(editor.MediaKind, 0);
        editor.reject();
    });
    form->lvPlayList->topLevelItem(0)->setSelected(true);
    form->btnEditPlayList->click();
    EXPECT_EQ(rows, 2);

    form->lvPlayList->clearSelection();
    form->lvPlayList->topLevelItem(1)->setSelected(true);
    form->btnEditPlayList->click();
    EXPECT_THAT(ErrorTexts(), ElementsAre("Cannot find playlist: /gone/x.m3u"));
    EXPECT_EQ(modalCount, 1);
    EXPECT_EQ(form->lvPlayList->topLevelItemCount(), 2);
}

TEST_F(OstrelPlaylistListTest, CreateEditsAnM3uAndListsItOnlyWhenItHoldsEntries) {
    Start();
    const auto chosen = (program / "lists/party.txt").string();
    std::filesystem::create_directories(program / "lists");

    TestPrompts().QueueSaveFile(chosen);
    OnModal<TfrmPlaylisteditor>([](TfrmPlaylisteditor& editor) { editor.reject(); });
    form->btnCreatePlayList->click();
    const auto& asked = TestPrompts().Log().back().file;
    EXPECT_EQ(asked.title, "Save playlist");
    EXPECT_EQ(asked.fileName, "newplaylist1.m3u");
    EXPECT_EQ(asked.filter, "Playlist Files (*.m3u)|*.m3u");
    EXPECT_EQ(form->lvPlayList->topLevelItemCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(program / "lists/party.m3u"));

    TestPrompts().QueueSaveFile(chosen);
    std::string edited;
    OnModal<TfrmPlaylisteditor>([&](TfrmPlaylisteditor& editor) {
        edited = editor.PlaylistFile;
        TestPrompts().QueueFiles({"/music/one.mp3", "/music/two.mp3"});
        editor.btnAddFiles->click();
        editor.reject();
    });
    form->btnCreatePlayList->click();
    EXPECT_EQ(edited, (program / "lists/party.m3u").string());
    EXPECT_EQ(program.Read("lists/party.m3u"), "/music/one.mp3\r\n/music/two.mp3\r\n");
    EXPECT_EQ(program.Read("Users/alice/AudioPlayList.lst"), edited + "\r\n");
    EXPECT_EQ(form->lvPlayList->topLevelItem(0)->text(0), "party.m3u");
}

TEST_F(OstrelPlaylistListTest, CreateAsksBeforeReplacingTheFileItsExtensionNames) {
    const auto existing = program.Write("lists/old.m3u", "/keep.mp3\r\n");
    Start();
    TestPrompts().QueueSaveFile((program / "lists/old.txt").string());
    TestPrompts().QueueButton(Button::No);
    form->btnCreatePlayList->click();
    EXPECT_EQ(modalCount, 0);
    EXPECT_THAT(TestPrompts().Messages().back().text, HasSubstr("old.m3u already exists."));

    // A name already ending in ".M3U" was asked about by the save dialog itself.
    TestPrompts().QueueSaveFile((program / "lists/NEW.M3U").string());
    OnModal<TfrmPlaylisteditor>([](TfrmPlaylisteditor& editor) {
        EXPECT_EQ(editor.windowTitle(), "Playlist Editor - NEW.M3U");
        editor.reject();
    });
    form->btnCreatePlayList->click();
    EXPECT_EQ(modalCount, 1);
    EXPECT_EQ(program.Read("lists/old.m3u"), "/keep.mp3\r\n");
}

} // namespace
