// The add-user wizard offscreen: its first page and defaults, the page buttons, and Save only
// from the last page.
#include "AccessBoxes.h"
#include "AddUserWizard.h"
#include "QtTestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AddUserWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestPrompts().ClearLog();
        wizard.NewUserName = "NewUser4";
        wizard.NewPort = 22225;
        wizard.show();
    }
    TfrmAddUser wizard{TestPrompts(), nullptr};
};

TEST_F(AddUserWizardTest, OpensOnTheNamePageWithTheProposalsAndDefaults) {
    EXPECT_EQ(wizard.Notebook1->currentIndex(), 0);
    EXPECT_EQ(wizard.Notebook1->currentWidget()->objectName(), "UserName");
    EXPECT_EQ(wizard.eNewUser->text(), "NewUser4");
    EXPECT_EQ(wizard.ePassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(wizard.sePort->value(), 22225);
    for (std::size_t i = 0; i < wizard.cbAccess.size(); ++i)
        EXPECT_EQ(wizard.cbAccess[i]->isChecked(),
                  std::string(kAccessBoxes[i].Field) != "DesktopAccess" &&
                      std::string(kAccessBoxes[i].Field) != "AdminAccess")
            << kAccessBoxes[i].Field;
    EXPECT_EQ(wizard.dbcbAudio->currentText(), "128k Stereo Audio");
    EXPECT_EQ(wizard.dbcbVideo->currentText(), "256k Video");
    EXPECT_EQ(wizard.dbcbAudio->count(), 7);
    const NewUserValues values = wizard.Values();
    EXPECT_TRUE(values.UserActive);
    EXPECT_TRUE(values.DocAccess);
    EXPECT_FALSE(values.DesktopAccess);
}

TEST_F(AddUserWizardTest, SaveIsOfferedOnlyOnTheLastPage) {
    struct Step {
        QPushButton* button;
        int page;
        bool back, next, save;
    };
    const Step steps[] = {
        {wizard.btnBack, 0, false, true, false}, // Back on the first page does nothing
        {wizard.btnNext, 1, true, true, false},
        {wizard.btnNext, 2, true, true, false},
        {wizard.btnNext, 3, true, false, true},
        {wizard.btnNext, 3, true, false, true},  // disabled: a click does nothing
        {wizard.btnBack, 2, true, true, false},
        {wizard.btnNext, 3, true, false, true},
    };
    for (const auto& step : steps) {
        step.button->click();
        EXPECT_EQ(wizard.Notebook1->currentIndex(), step.page);
        EXPECT_EQ(wizard.btnBack->isEnabled(), step.back) << step.page;
        EXPECT_EQ(wizard.btnNext->isEnabled(), step.next) << step.page;
        EXPECT_EQ(wizard.btnCreate->isEnabled(), step.save) << step.page;
    }
    EXPECT_EQ(wizard.Notebook1->currentWidget()->objectName(), "Profile");
    wizard.btnCreate->click();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

// Return in the control that has the focus takes the page's step: on to the next page, and
// "Save" on the last one (it once did nothing anywhere).
TEST_F(AddUserWizardTest, ReturnTakesEachPagesStep) {
    const std::pair<QWidget*, int> steps[] = {
        {wizard.eNewUser, 1}, {wizard.sePort, 2}, {wizard.cbAccess[0], 3}};
    for (const auto& [control, page] : steps) {
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Return);
        EXPECT_EQ(wizard.Notebook1->currentIndex(), page);
        EXPECT_TRUE(wizard.isVisible());
    }
    // Back from the last page: Return goes on again, it does not save.
    wizard.btnBack->click();
    QTest::keyClick(wizard.cbAccess[1], Qt::Key_Return);
    EXPECT_EQ(wizard.Notebook1->currentIndex(), 3);
    EXPECT_TRUE(wizard.isVisible());

    QTest::keyClick(wizard.dbcbAudio, Qt::Key_Return);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.Values().Username, "NewUser4");
}

TEST_F(AddUserWizardTest, EscapeCancels) {
    QTest::keyClick(&wizard, Qt::Key_Escape);
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
    EXPECT_FALSE(wizard.isVisible());
}

TEST_F(AddUserWizardTest, TheNameBoxDropsFilteredCharacters) {
    wizard.eNewUser->clear();
    QTest::keyClicks(wizard.eNewUser, "Jo:e<>?");
    EXPECT_EQ(wizard.eNewUser->text(), "Joe");
    EXPECT_EQ(wizard.Values().Username, "Joe");
}

} // namespace
