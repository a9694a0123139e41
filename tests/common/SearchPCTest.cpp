/*
 * Tests the Search Computer dialog, TfrmSearchPC. The dialog is built from scripted prompts, a
 * callback that gets each SearchRequest, and the program paths. The prompts record the messages
 * shown and answer folder choices from a queue, so no real prompt opens. BitBtn1 checks the Look
 * In folder: if the folder exists, the dialog hands the settings to the callback and hides.
 * Otherwise it shows one message and stays open. BitBtn3 browses for a folder. The fixture writes
 * the template main.ini before the form is shown.
 */
#include "DesktopFixture.h"
#include "SearchPC.h"

#include "desktop/ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class SearchPCTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.WriteTemplateMainIni();
        form.show();
    }

    DesktopProgramFolder program;
    platform::desktop::ScriptedPrompts prompts;
    std::vector<SearchRequest> searches;
    // The form is declared last so that the prompts, the request vector and the paths it uses
    // already exist; the callback captures this to record requests.
    TfrmSearchPC form{prompts, [this](const SearchRequest& r) { searches.push_back(r); },
                      program.Paths()};
};

} // namespace

TEST_F(SearchPCTest, StartsInTheHomeFolderWithSubfolders) {
    EXPECT_EQ(form.windowTitle(), "Search Computer");
    EXPECT_EQ(form.eDirectory->text(), QDir::homePath());
    EXPECT_TRUE(form.CheckBox1->isChecked());
    EXPECT_EQ(form.seMin->value(), 0);
}

// "Exclude files smaller than" was cut at the default font.
TEST_F(SearchPCTest, NoCaptionIsCut) {
    // The layout is checked at the default font and at 6 points larger.
    for (const int grow : {0, 6}) {
        QFont font = QApplication::font();
        font.setPointSize(font.pointSize() + grow);
        QApplication::setFont(font);
        // An empty callback will do, as this dialog is never searched.
        TfrmSearchPC dialog(prompts, {}, program.Paths());
        dialog.show();
        QApplication::processEvents();
        EXPECT_GE(dialog.width(), 312);
        EXPECT_GE(dialog.height(), 196);
        for (QWidget* widget : dialog.findChildren<QWidget*>()) {
            // Only labels, check boxes and push buttons carry captions that could be cut.
            if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QCheckBox*>(widget) && !qobject_cast<QPushButton*>(widget))
                continue;
            if (!widget->isVisible() || widget->minimumWidth() == widget->maximumWidth())
                continue; // hidden, or given its size on purpose (the "..." button)
            // A width below the size hint means the caption is cut.
            EXPECT_GE(widget->width(), widget->sizeHint().width())
                << widget->metaObject()->className() << " at +" << grow << " points";
        }
        // Subtracting grow restores the original size, so later cases and tests start from the
        // default font.
        font.setPointSize(font.pointSize() - grow);
        QApplication::setFont(font);
    }
}

TEST_F(SearchPCTest, SearchHandsTheSettingsToTheScanner) {
    const auto music = program.Folder() / "Music";
    std::filesystem::create_directories(music);
    // Kind 1 decides the video file mask and the "Video" progress heading checked below.
    form.FileKind = 1;
    form.eDirectory->setText(QString::fromStdString(music.string()));
    form.eCategory->setText("Holidays");
    form.CheckBox1->setChecked(false);
    form.seMin->setValue(1000);
    form.BitBtn1->click();

    ASSERT_EQ(searches.size(), 1u);
    const SearchRequest& r = searches[0];
    EXPECT_EQ(r.Path, music.string());
    EXPECT_FALSE(r.InSubFolders);
    EXPECT_EQ(r.FileKind, 1);
    EXPECT_EQ(r.FileMask, "*.MPG;*.MPEG;*.AVI;*.WMV");
    EXPECT_EQ(r.Category, "Holidays");
    EXPECT_EQ(r.MinSizeKB, 1000);
    EXPECT_FALSE(r.PauseAvailable);
    EXPECT_EQ(r.ProgressLabel, "Video");
    // The dialog hides once it has handed over the request.
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SearchPCTest, ProgressHeadingsByKind) {
    EXPECT_EQ(SearchProgressLabel(0), "Audio");
    EXPECT_EQ(SearchProgressLabel(1), "Video");
    EXPECT_EQ(SearchProgressLabel(2), "Images");
}

TEST_F(SearchPCTest, AFolderThatIsNotThereIsNamedAndNothingIsScanned) {
    const std::string file = program.Folder().Write("notes.txt", "not a folder").string();
    // An empty "Look In" names no folder either, and once closed the dialog without a word.
    for (const std::string& typed : {(program.Folder() / "nowhere").string(), file, std::string(), std::string("  ")}) {
        // Clearing the log lets each case count only its own message.
        prompts.ClearLog();
        form.eDirectory->setText(QString::fromStdString(typed));
        form.BitBtn1->click();
        EXPECT_TRUE(searches.empty()) << typed;
        ASSERT_EQ(prompts.Messages().size(), 1u) << typed;
        // The typed text is quoted as it stands, even when it is empty or blank.
        EXPECT_EQ(prompts.Messages()[0].text, "The folder \"" + typed + "\" does not exist.");
        EXPECT_TRUE(form.isVisible()) << "the user can correct the folder";
    }
}

TEST_F(SearchPCTest, BrowseTakesTheConfirmedFolder) {
    // Only one folder is queued, so the second browse below finds nothing and counts as cancelled.
    prompts.QueueFolder(std::string("/srv/music"));
    form.BitBtn3->click();
    EXPECT_EQ(form.eDirectory->text(), "/srv/music");
    ASSERT_EQ(prompts.Log().size(), 1u);
    // The folder prompt takes the dialog's title.
    EXPECT_EQ(prompts.Log()[0].title, "Search Computer");

    form.BitBtn3->click(); // cancelled
    // A cancelled browse leaves the folder already chosen.
    EXPECT_EQ(form.eDirectory->text(), "/srv/music");
}

TEST_F(SearchPCTest, AFailedScanKeepsTheDialogOpen) {
    // This callback throws, so the dialog must catch the error and report it.
    TfrmSearchPC failing(prompts, [](const SearchRequest&) { throw std::runtime_error("disk gone"); },
                         program.Paths());
    failing.show();
    failing.eDirectory->setText(QString::fromStdString(program.Folder().path().string()));
    failing.BitBtn1->click();
    EXPECT_TRUE(failing.isVisible());
    ASSERT_EQ(prompts.Messages().size(), 1u);
    // The shown message is the error's text with a full stop added.
    EXPECT_EQ(prompts.Messages()[0].text, "disk gone.");
}
