#include "DesktopFixture.h"
#include "FileTypes.h"
#include "FileTypesForm.h"

#include "data/IniFile.h"
#include "desktop/ScriptedPrompts.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class FileTypesFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.WriteTemplateMainIni();
        form.show();
    }

    std::string Memo() const { return form.mTypes->toPlainText().toStdString(); }
    void Type(const char* text) { form.mTypes->setPlainText(QString::fromUtf8(text)); }
    std::string Mask(int kind) const { return BuildFileMask(kind, program.Paths()); }

    DesktopProgramFolder program;
    platform::desktop::ScriptedPrompts prompts;
    TfrmFileTypes form{prompts, program.Paths()};
};

} // namespace

TEST_F(FileTypesFormTest, OpensOnTheAudioTypes) {
    EXPECT_EQ(form.windowTitle(), "File Types");
    EXPECT_EQ(form.FileKind, 0);
    EXPECT_EQ(form.FIniFileName, program.Paths().AppPath + "main.ini");
    EXPECT_EQ(Memo(), "MP3\nWAV\nMID");
    EXPECT_EQ(form.gbType->title(), "Audio");
}

TEST_F(FileTypesFormTest, ACallerMayChooseTheKindBeforeShowing) {
    TfrmFileTypes images(prompts, program.Paths());
    images.FileKind = ImageKind;
    images.show();
    EXPECT_EQ(images.mTypes->toPlainText().toStdString(), "JPG\nJPEG\nBMP\nGIF\nPNG");
    EXPECT_EQ(images.gbType->title(), "Image");
}

// Switching saves the kind shown before the next is loaded; "Close" saves the last one.
TEST_F(FileTypesFormTest, SavesOnSwitchAndOnClose) {
    Type("OGG\n\nMP3\n");
    form.bbVideo->click();
    EXPECT_EQ(Mask(AudioKind), "*.OGG;*.MP3");
    EXPECT_EQ(form.FileKind, VideoKind);
    EXPECT_EQ(form.gbType->title(), "Video");
    EXPECT_EQ(Memo(), "MPG\nMPEG\nAVI\nWMV");

    Type("MKV\nAVI");
    form.BitBtn1->click();
    EXPECT_EQ(Mask(VideoKind), "*.MKV;*.AVI");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.Log().empty());
}

TEST_F(FileTypesFormTest, TheCloseBoxDoesNotSave) {
    const std::string before = program.MainIni();
    Type("OGG");
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(program.MainIni(), before);
}

TEST_F(FileTypesFormTest, SwitchingToTheSameKindSavesAndReloads) {
    Type(" flac \nMP3");
    form.bbAudio->click();
    EXPECT_EQ(Memo(), "flac\nMP3");
    EXPECT_EQ(Mask(AudioKind), "*.flac;*.MP3");
}

// A line that would not read back as a key is refused: nothing is written, the kind stays.
TEST_F(FileTypesFormTest, RefusesLinesThatCannotBeKeys) {
    const std::string before = program.MainIni();
    for (const char* typed : {"OGG\nMP3=1", "[MAIN]", ";comment"}) {
        prompts.ClearLog();
        Type(typed);
        form.bbImage->click();
        EXPECT_EQ(program.MainIni(), before) << typed;
        EXPECT_EQ(form.FileKind, AudioKind) << typed;
        EXPECT_EQ(Memo(), typed);
        ASSERT_EQ(prompts.Messages().size(), 1u) << typed;
        EXPECT_EQ(prompts.Messages()[0].title, "File Types");
    }
    form.BitBtn1->click();
    EXPECT_TRUE(form.isVisible());
}

TEST_F(FileTypesFormTest, AWriteFailureIsReportedAndTheDialogStaysOpen) {
    // A folder that no process may create files in, whatever its rights.
    TfrmFileTypes failing(prompts, MakeAppPaths("/proc/halvik-no-such-folder"));
    failing.show();
    failing.mTypes->setPlainText("OGG");
    failing.BitBtn1->click();
    EXPECT_TRUE(failing.isVisible());
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_NE(prompts.Messages()[0].text.find("Unable to write to"), std::string::npos);
    EXPECT_EQ(prompts.Messages()[0].kind, platform::desktop::MessageKind::Error);
}
