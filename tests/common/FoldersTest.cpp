#include "DesktopFixture.h"
#include "Folders.h"

#include "data/IniFile.h"
#include "desktop/ScriptedPrompts.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override { program.WriteTemplateMainIni(); }

    std::vector<std::string> Stored(const char* section) const {
        return platform::data::IniFile(program.Paths().MainIniFile).ReadSection(section);
    }

    DesktopProgramFolder program;
    platform::desktop::ScriptedPrompts prompts;
    TfrmFolders form{prompts, program.Paths()};
};

} // namespace

TEST_F(FoldersTest, ListsTheTemplatesAudioFolders) {
    form.show();
    EXPECT_EQ(form.windowTitle(), "Folders");
    EXPECT_EQ(form.ListView1->headerItem()->text(0), "Directory");
    EXPECT_EQ(form.Folders(), (std::vector<std::string>{"C:\\Sounds", "C:\\Sounds2"}));
    EXPECT_FALSE(form.bbDelete->isEnabled());
}

TEST_F(FoldersTest, RemovingEveryFolderLeavesNoSection) {
    form.show();
    while (form.ListView1->topLevelItemCount() > 0) {
        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
        EXPECT_TRUE(form.bbDelete->isEnabled());
        form.bbDelete->click();
        EXPECT_FALSE(form.bbDelete->isEnabled());
        EXPECT_TRUE(form.ListView1->selectedItems().isEmpty());
    }
    form.BitBtn1->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(platform::data::IniFile(program.Paths().MainIniFile).SectionExists("AudioFolders"));
}

TEST_F(FoldersTest, AddingTheSameFolderTwiceStoresItOnce) {
    form.FileKind = 1;
    form.show();
    EXPECT_TRUE(form.Folders().empty());
    prompts.QueueFolder(std::string("/srv/films"));
    prompts.QueueFolder(std::string("/srv/films"));
    prompts.QueueFolder(std::nullopt); // cancelled: nothing added
    form.BitBtn2->click();
    form.BitBtn2->click();
    form.BitBtn2->click();
    EXPECT_EQ(form.Folders(), (std::vector<std::string>{"/srv/films", "/srv/films"}));
    form.BitBtn1->click();
    EXPECT_EQ(Stored("VideoFolders"), std::vector<std::string>{"/srv/films"});
    EXPECT_EQ(Stored("AudioFolders"), (std::vector<std::string>{"C:\\Sounds", "C:\\Sounds2"}));
}

TEST_F(FoldersTest, AWriteFailureIsReportedAndTheDialogStaysOpen) {
    // A folder that no process may create files in, whatever its rights.
    TfrmFolders failing(prompts, MakeAppPaths("/proc/halvik-no-such-folder"));
    failing.show();
    prompts.QueueFolder(std::string("/srv/music"));
    failing.BitBtn2->click();
    failing.BitBtn1->click();
    EXPECT_TRUE(failing.isVisible());
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_NE(prompts.Messages()[0].text.find("Unable to write to"), std::string::npos);
}

TEST_F(FoldersTest, TheCloseBoxSavesLikeTheButton) {
    form.FileKind = 2;
    form.show();
    prompts.QueueFolder(std::string("/home/me/Pictures"));
    form.BitBtn2->click();
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Stored("ImageFolders"), std::vector<std::string>{"/home/me/Pictures"});

    // Escape closes the same way.
    TfrmFolders again(prompts, program.Paths());
    again.FileKind = 2;
    again.show();
    prompts.QueueFolder(std::string("/media/photos"));
    again.BitBtn2->click();
    again.reject();
    EXPECT_EQ(Stored("ImageFolders"),
              (std::vector<std::string>{"/home/me/Pictures", "/media/photos"}));
}
