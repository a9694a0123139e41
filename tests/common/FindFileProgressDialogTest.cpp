#include "FindFile.h"
#include "ScanProgressDialog.h"

#include "support/TempFolder.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

TfrmDirectoryScanProgress* OpenScanDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<TfrmDirectoryScanProgress*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST(ScanProgressDialog, DesignedLookAndButtonsOnlySetFlags) {
    TfrmDirectoryScanProgress form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "  Progress");
    EXPECT_EQ(form.size(), QSize(466, 130));
    EXPECT_EQ(form.llSearch->text(), "Audio Search");
    EXPECT_FALSE(form.CancelRequested);
    EXPECT_FALSE(form.PauseRequested);

    form.btnPause->click();
    EXPECT_TRUE(form.PauseRequested);
    EXPECT_EQ(form.btnPause->text(), "Resume");
    form.btnPause->click();
    EXPECT_FALSE(form.PauseRequested);
    EXPECT_EQ(form.btnPause->text(), "Pause");

    form.BitBtn1->click();
    EXPECT_TRUE(form.CancelRequested);
    EXPECT_TRUE(form.isVisible()) << "Cancel does not close the dialog";

    form.UpdateProgress("/music/", "a.mp3", 12, 3);
    EXPECT_EQ(form.llDirectory->text(), "/music/");
    EXPECT_EQ(form.llFIle->text(), "a.mp3");
    EXPECT_EQ(form.llScanned->text(), "12");
    EXPECT_EQ(form.llAdded->text(), "3");
}

TEST(ScanProgressDialog, CancelButtonStopsARunningScan) {
    testsupport::TempFolder folder;
    for (int i = 0; i < 200; ++i)
        folder.Write("img" + std::to_string(i) + ".jpg", "x");
    platform::data::Dataset table;
    table.LoadFromFile(std::filesystem::path(HALVIK_TEMPLATES_DIR) / "Image.xml");
    TFindFile finder;
    finder.DataSet = &table;
    finder.FileKind = TFindFile::kImage;
    finder.ProgressLabel = "Images";
    finder.PauseAvailable = false;
    finder.ProgressFactory = CreateDefaultScanProgress;
    finder.SetPath(folder.path().string());

    QString heading;
    bool pauseShown = true;
    QTimer::singleShot(0, [&] {
        TfrmDirectoryScanProgress* dialog = OpenScanDialog();
        ASSERT_NE(dialog, nullptr);
        heading = dialog->llSearch->text();
        pauseShown = dialog->btnPause->isVisible();
        dialog->BitBtn1->click();
    });
    finder.Execute();
    EXPECT_TRUE(finder.Cancel);
    EXPECT_LT(finder.ScannedCount, 200);
    EXPECT_EQ(heading, "Images");
    EXPECT_FALSE(pauseShown);
}

} // namespace

// The library manager's "Remove Missing Files" reuses the dialog with its added count
// captioned "Total Removed".
TEST(ScanProgressDialog, CaptionOfTheAddedCountCanBeReplaced) {
    TfrmDirectoryScanProgress form;
    EXPECT_EQ(form.llAddedDel->text(), "Total Added");
    const auto progress = CreateCaptionedScanProgress("Total Removed");
    progress->Show();
    auto* dialog = OpenScanDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->llAddedDel->text(), "Total Removed");
}
