// The "System Setup" wizard on the offscreen platform: its pages and buttons, the device lists,
// the user-name filter, the search options dialog, and what Cancel and Start leave in the files.
#include "FormAutoConfig.h"
#include "MediaProbeFixtures.h"
#include "QtTestMain.h"
#include "SearchPC.h"
#include "TableRows.h"

#include "data/Dataset.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh program folder seeded from the templates and an empty media folder; only
// files the test writes there are found by the wizard's searches.
class FormAutoConfigTest : public ::testing::Test {
protected:
    // Copies main.ini and the data templates so that whatever the wizard writes goes into the
    // temporary folder. The prompt log is cleared so that Messages() counts only this test's
    // prompts; the name-in-use test expects exactly one.
    void SetUp() override {
        for (const char* name : {"main.ini", "Device.xml", "Audio.xml", "Video.xml", "Image.xml"})
            fs::copy_file(fs::path(HALVIK_TEMPLATES_DIR) / name, folder.path() / name);
        paths = MakeAppPaths(folder.path());
        TestPrompts().ClearLog();
    }

    // Builds the wizard over fixed device sources: the given video input names, no audio inputs,
    // and a single CD drive "D:", which becomes the "D: Drive" station.
    std::unique_ptr<TformAutoConfig> Wizard(std::vector<std::string> video) {
        AutoConfigSources sources;
        // Captures `video` by value because the lambda is called after this function returns.
        sources.VideoInputs = [video] { return video; };
        sources.AudioInputs = [] { return std::vector<std::string>{}; };
        sources.CDDrives = [] { return std::vector<std::string>{"D:"}; };
        auto wizard = std::make_unique<TformAutoConfig>(TestPrompts(), sources, paths);
        // A silent progress factory, so the scans that Start runs open no progress window.
        wizard->ProgressFactory = CreateSilentScanProgress;
        // Every search option points at the media folder, so a scan finds only the files the test
        // wrote there, for example clip.wav.
        for (auto& record : wizard->Options)
            record.Path = media.path().string();
        wizard->show();
        return wizard;
    }

    // Both the user name and the password are needed before Next or Return take a step.
    static void FillAccount(TformAutoConfig& wizard) {
        QTest::keyClicks(wizard.dbeUser, "owner");
        QTest::keyClicks(wizard.DBEdit3, "pw");
    }

    std::vector<std::string> Column(const std::string& file, const std::string& field) {
        return wizardtest::Column(folder.path() / file, field);
    }

    testsupport::TempFolder folder;
    testsupport::TempFolder media;
    ProgramPaths paths;
};

// Two inputs share the name "Cam A", so only their ordinals tell them apart.
TEST_F(FormAutoConfigTest, NextAndStartWaitForTheAccountAndTheDevicePageIsSkippedWhenEmpty) {
    auto wizard = Wizard({"Cam A", "Cam A"});
    EXPECT_EQ(wizard->windowTitle(), "System Setup");
    EXPECT_EQ(wizard->Notebook1->currentIndex(), 0);
    EXPECT_FALSE(wizard->btnBack->isEnabled());
    EXPECT_FALSE(wizard->btnNext->isEnabled());
    EXPECT_FALSE(wizard->btnCreate->isEnabled());
    QTest::keyClicks(wizard->dbeUser, "owner");
    EXPECT_FALSE(wizard->btnNext->isEnabled());
    QTest::keyClicks(wizard->DBEdit3, "pw");
    EXPECT_TRUE(wizard->btnNext->isEnabled());

    QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    EXPECT_EQ(wizard->Notebook1->currentIndex(), 1);
    EXPECT_TRUE(wizard->btnBack->isEnabled());
    EXPECT_TRUE(wizard->bbCamRight->isEnabled());
    EXPECT_FALSE(wizard->bbCamLeft->isEnabled());
    // The first click moves an item even with no row set, and the second moves the remaining one.
    QTest::mouseClick(wizard->bbCamRight, Qt::LeftButton);
    wizard->lbVideoDevices->setCurrentRow(0);
    QTest::mouseClick(wizard->bbCamRight, Qt::LeftButton);
    EXPECT_EQ(wizard->lbVideoDevices->count(), 0);
    // With the list empty, the TV move button is off as well.
    EXPECT_FALSE(wizard->bbTVright->isEnabled());
    const auto cameras = wizard->Choices().Cameras;
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].Name, "Cam A");
    // The two same-named cameras hold ordinals 1 and 2 in either order, so their sum is 3.
    EXPECT_EQ(cameras[0].Ordinal + cameras[1].Ordinal, 3);

    QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    EXPECT_EQ(wizard->Notebook1->currentIndex(), 2);
    // On the last page Next is off and Start is on.
    EXPECT_FALSE(wizard->btnNext->isEnabled());
    EXPECT_TRUE(wizard->btnCreate->isEnabled());
    // Back skips the device page because its list is empty and goes straight to the account page.
    QTest::mouseClick(wizard->btnBack, Qt::LeftButton);
    EXPECT_EQ(wizard->Notebook1->currentIndex(), 0);

    // A device moved back makes the device page reachable again.
    wizard->lbCamera->setCurrentRow(0);
    // Moving a camera back refills the installed list, so Next stops on the device page again.
    QTest::mouseClick(wizard->bbCamLeft, Qt::LeftButton);
    QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    EXPECT_EQ(wizard->Notebook1->currentIndex(), 1);
}

// With no inputs at all, the device page is skipped in both directions.
TEST_F(FormAutoConfigTest, WithoutDevicesNextGoesStraightToTheSearches) {
    auto wizard = Wizard({});
    FillAccount(*wizard);
    QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    EXPECT_EQ(wizard->Notebook1->currentIndex(), 2);
    QTest::mouseClick(wizard->btnBack, Qt::LeftButton);
    EXPECT_EQ(wizard->Notebook1->currentIndex(), 0);
}

// Return takes the page's step from a box, a focused button takes Return itself, and on the
// last page Return starts.
TEST_F(FormAutoConfigTest, ReturnTakesEachPagesStepAndAFocusedButtonTakesIt) {
    media.Write("clip.wav", testsupport::WavBytes(8000, 1, 16, 13));
    auto wizard = Wizard({"Cam A"});
    // Return in the user-name box does nothing while the password is still empty.
    QTest::keyClick(wizard->dbeUser, Qt::Key_Return);
    EXPECT_EQ(wizard->Notebook1->currentIndex(), 0) << "no step before the account is filled";
    FillAccount(*wizard);
    QTest::keyClick(wizard->DBEdit3, Qt::Key_Return);
    EXPECT_EQ(wizard->Notebook1->currentIndex(), 1);
    // Return on a focused button presses that button: Back goes to page 0 instead of taking the
    // page's forward step.
    QTest::keyClick(wizard->btnBack, Qt::Key_Return);
    EXPECT_EQ(wizard->Notebook1->currentIndex(), 0);
    QTest::keyClick(wizard->btnNext, Qt::Key_Return);
    EXPECT_EQ(wizard->Notebook1->currentIndex(), 1);
    // Space on the focused Next also presses it.
    QTest::keyClick(wizard->btnNext, Qt::Key_Space);
    EXPECT_EQ(wizard->Notebook1->currentIndex(), 2);
    EXPECT_TRUE(wizard->btnCreate->isDefault());
    // Video scanning is turned off, and Return on a check box presses the default Start button,
    // which accepts the wizard.
    wizard->ckVideo->setChecked(false);
    QTest::keyClick(wizard->ckVideo, Qt::Key_Return);
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(Column("Users.xml", "Username"), std::vector<std::string>{"owner"});
}

TEST_F(FormAutoConfigTest, DevicesMoveBetweenListsWithTheirOrdinals) {
    auto wizard = Wizard({"Tuner", "Cam", "Cam"});
    ASSERT_EQ(wizard->lbVideoDevices->count(), 3);
    // The list shows names sorted, so row 2 is "Tuner" and rows 0 and 1 are the two "Cam" entries.
    EXPECT_EQ(wizard->lbVideoDevices->item(0)->text(), "Cam");
    wizard->lbVideoDevices->setCurrentRow(2);
    QTest::mouseClick(wizard->bbTVright, Qt::LeftButton);
    wizard->lbVideoDevices->setCurrentRow(1);
    QTest::mouseClick(wizard->bbCamRight, Qt::LeftButton);
    const auto choices = wizard->Choices();
    ASSERT_EQ(choices.TVTuners.size(), 1u);
    EXPECT_EQ(choices.TVTuners[0].Name, "Tuner");
    ASSERT_EQ(choices.Cameras.size(), 1u);
    // The camera moved from row 1 is the second "Cam" and keeps ordinal 2.
    EXPECT_EQ(choices.Cameras[0].Ordinal, 2);
    // Back to the installed list, the ordinal travels along.
    wizard->lbCamera->setCurrentRow(0);
    QTest::mouseClick(wizard->bbCamLeft, Qt::LeftButton);
    EXPECT_EQ(wizard->lbVideoDevices->Devices().back().Ordinal, 2);
}

TEST_F(FormAutoConfigTest, UserNameDropsTheCharactersAFolderNameCannotHold) {
    auto wizard = Wizard({});
    QTest::keyClicks(wizard->dbeUser, "a:b*c/d\\e|f\"g<h>i?j k");
    EXPECT_EQ(wizard->dbeUser->text(), "abcdefghij k");
}

// Cancel rejects the wizard, creates no Users.xml and leaves Device.xml byte for byte as it was.
TEST_F(FormAutoConfigTest, CancelChangesNoFile) {
    auto wizard = Wizard({"Cam A"});
    const std::string device = testsupport::ReadAll(folder.path() / "Device.xml");
    FillAccount(*wizard);
    QTest::mouseClick(wizard->btnCancel, Qt::LeftButton);
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_FALSE(fs::exists(folder.path() / "Users.xml"));
    EXPECT_EQ(testsupport::ReadAll(folder.path() / "Device.xml"), device);
}

TEST_F(FormAutoConfigTest, OptionsKeepTheFolderEvenWhenCancelledAndOfferTheKindsSize) {
    auto wizard = Wizard({});
    int offered = -1;
    bool fileTypes = false;
    // The hook stands in for the modal run: it reads what the dialog offers, changes three fields
    // and rejects, returning without entering a modal loop.
    wizard->ShowModal = [&](QDialog& dialog) {
        auto& search = dynamic_cast<TfrmSearchPC&>(dialog);
        search.show();
        offered = search.seMin->value();
        fileTypes = search.BitBtn4 != nullptr && search.BitBtn4->text() == "File Types";
        search.eDirectory->setText("/srv/films");
        search.CheckBox1->setChecked(false);
        search.seMin->setValue(5);
        search.reject();
        return int(QDialog::Rejected);
    };
    // Index 1 selects the second search kind; its stored options are changed even though the
    // dialog was rejected.
    wizard->SearchOptionsClick(1);
    EXPECT_EQ(offered, 1000);
    EXPECT_TRUE(fileTypes);
    EXPECT_EQ(wizard->Options[1].Path, "/srv/films");
    EXPECT_FALSE(wizard->Options[1].InSubFolders);
    EXPECT_EQ(wizard->Options[1].MinSizeKB, 5);
    // Reopened, the dialog still offers 1000 rather than the 5 just stored.
    wizard->SearchOptionsClick(1);
    EXPECT_EQ(offered, 1000);
}

TEST_F(FormAutoConfigTest, StartWritesTheChoicesAndCloses) {
    media.Write("clip.wav", testsupport::WavBytes(8000, 1, 16, 13));
    auto wizard = Wizard({"Cam A"});
    FillAccount(*wizard);
    QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    QTest::mouseClick(wizard->bbCamRight, Qt::LeftButton);
    QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    // Video scanning is off, so only the audio search writes a catalogue.
    wizard->ckVideo->setChecked(false);
    QTest::mouseClick(wizard->btnCreate, Qt::LeftButton);
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(Column("Users.xml", "Username"), std::vector<std::string>{"owner"});
    // The drive station comes before the camera.
    EXPECT_EQ(Column("Device.xml", "StationName"), (std::vector<std::string>{"D: Drive", "Cam A"}));
    EXPECT_EQ(Column("Audio.xml", "FileName"), std::vector<std::string>{"clip.wav"});
}

TEST_F(FormAutoConfigTest, StartRefusesANameInUseAndStaysOpen) {
    // An account named "Owner" exists before the wizard opens; the wizard's "owner" differs only
    // in case.
    ASSERT_FALSE(CreateFirstUser(paths, "Owner", "pw"));
    const std::string users = testsupport::ReadAll(paths.UsersFile);
    auto wizard = Wizard({});
    FillAccount(*wizard);
    QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    QTest::mouseClick(wizard->btnCreate, Qt::LeftButton);
    // The refused Start leaves the wizard open on the account page, shows one "already in use"
    // message, and leaves Users.xml unchanged.
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->Notebook1->currentIndex(), 0);
    ASSERT_EQ(TestPrompts().Messages().size(), 1u);
    EXPECT_NE(TestPrompts().Messages()[0].text.find("already in use"), std::string::npos);
    EXPECT_EQ(testsupport::ReadAll(paths.UsersFile), users);
}

TEST_F(FormAutoConfigTest, NoWizardWithoutADisplayAndTheFlagStaysUnset) {
    testsupport::TempFolder config;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    InitAppPathsFor(folder.path());
    // On the offscreen platform no wizard shows, and registry.ini is not written.
    CheckFirstRun(TestPrompts());
    EXPECT_FALSE(fs::exists(config.path() / "Halvik" / "registry.ini"));
    ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
