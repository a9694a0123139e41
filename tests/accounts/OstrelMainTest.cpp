// The main window offscreen: the start with and without Users.xml, the add-user flow through
// the wizard (and the account it makes signing in), refused names and ports, deleting,
// editing the current user, the key filter, custom profiles, skins and the read-only start.
#include "OstrelTestSupport.h"

#include "AccessBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using platform::desktop::Button;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class OstrelMainTest : public OstrelWindowTest {
protected:
    // The wizard stepped to its last page, with the name and password given, then saved.
    void AddThroughWizard(const QString& name, const QString& password) {
        OnModal<TfrmAddUser>([=](TfrmAddUser& wizard) {
            wizard.FormShow();
            wizard.eNewUser->setText(name);
            wizard.ePassword->setText(password);
            for (int i = 0; i < 3; ++i)
                wizard.btnNext->click();
            wizard.btnCreate->click();
        });
        form->btnAdd->click();
    }

    QString GridName(int row) {
        return form->GridModel().index(row, *form->GridModel().ColumnOf("Username")).data().toString();
    }
};

TEST_F(OstrelMainTest, WithoutUsersFileTheWindowOpensEmpty) {
    Start();
    EXPECT_EQ(form->windowTitle(), "User Manager");
    EXPECT_EQ(form->size(), QSize(678, 472));
    EXPECT_EQ(form->GridModel().rowCount(), 0);
    EXPECT_FALSE(form->btnDelete->isEnabled());
    EXPECT_FALSE(form->DBEdit2->isEnabled());
    EXPECT_EQ(form->dbcbAudioProfiles->count(), 7);
    EXPECT_EQ(form->dbcbVideoProfiles->count(), 14);
    EXPECT_EQ(form->CurrentUser, "");
    EXPECT_FALSE(std::filesystem::exists(program.UsersFile()));
    EXPECT_TRUE(ErrorTexts().empty());
}

TEST_F(OstrelMainTest, TheFirstUserCreatesUsersXmlTheUsersFolderAndTheUsersOwn) {
    Start();
    AddThroughWizard("Eve", "pw");
    EXPECT_THAT(program.UsersColumn("Username"), ElementsAre("Eve"));
    EXPECT_THAT(program.UsersColumn("UserID"), ElementsAre("1001"));
    EXPECT_THAT(program.UsersColumn("Port"), ElementsAre("22222"));
    EXPECT_TRUE(std::filesystem::is_directory(program / "Users/Eve"));
    EXPECT_TRUE(form->btnDelete->isEnabled());
    EXPECT_TRUE(form->DBEdit2->isEnabled());
    EXPECT_EQ(form->GridModel().rowCount(), 1);
    EXPECT_TRUE(SignsIn(program.UsersFile(), "EVE", "pw"));
}

TEST_F(OstrelMainTest, ShowsTheFirstUserWithAnEmptyPasswordBox) {
    program.WriteUsers({{{"UserID", "1001"}, {"Username", "Alice"}, {"userpassword", HashPassword("pw")},
                         {"Port", "30000"}, {"UserActive", "TRUE"}, {"AudioAccess", "TRUE"},
                         {"AudioProfile", "64k Stereo Audio"}, {"VideoProfile", "my own"},
                         {"CustomVidProfile", "/p/v.prx"}},
                        {{"UserID", "1002"}, {"Username", "Bob"}, {"Port", "30001"}}});
    Start();
    const int nameColumn = *form->GridModel().ColumnOf("Username");
    EXPECT_EQ(form->GridModel().headerData(nameColumn, Qt::Horizontal).toString(), " User Name");
    for (int column = 0; column < form->GridModel().columnCount(); ++column)
        EXPECT_EQ(form->DBGrid1->isColumnHidden(column), column != nameColumn);
    EXPECT_EQ(GridName(1), "Bob");
    EXPECT_EQ(form->CurrentUser, "Alice");
    EXPECT_EQ(form->DBEdit2->text(), "Alice");
    EXPECT_EQ(form->DBEdit3->text(), ""); // the stored hash is never shown
    EXPECT_EQ(form->JvDBseDevicePort->value(), 30000);
    EXPECT_TRUE(form->DBCheckBox1->isChecked());
    EXPECT_TRUE(form->cbAccess[0]->isChecked());
    EXPECT_FALSE(form->cbAccess[1]->isChecked());
    EXPECT_EQ(form->dbcbAudioProfiles->currentText(), "64k Stereo Audio");
    EXPECT_EQ(form->dbcbVideoProfiles->currentText(), "my own");
    EXPECT_EQ(form->dbeCustomVideo->text(), "/p/v.prx");
    EXPECT_FALSE(form->DBEdit1->isVisible());
    EXPECT_TRUE(form->btnDelete->isEnabled());

    form->DBGrid1->selectRow(1);
    EXPECT_EQ(form->CurrentUser, "Bob");
    EXPECT_EQ(form->JvDBseDevicePort->value(), 30001);
}

// Tab leaves the user list without making the next user current; arrows still move in it.
TEST_F(OstrelMainTest, TabLeavesTheUserListAndArrowsMoveInIt) {
    program.WriteUsers({{{"UserID", "1001"}, {"Username", "Alice"}, {"Port", "30000"}},
                        {{"UserID", "1002"}, {"Username", "Bob"}, {"Port", "30001"}},
                        {{"UserID", "1003"}, {"Username", "Carol"}, {"Port", "30002"}}});
    Start();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->DBGrid1->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->DBGrid1->hasFocus(); }, 1000));
    QTest::keyClick(form->DBGrid1, Qt::Key_Tab);
    EXPECT_FALSE(form->DBGrid1->hasFocus());
    EXPECT_EQ(form->CurrentUser, "Alice");

    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_Down);
    EXPECT_EQ(form->CurrentUser, "Bob");
    EXPECT_TRUE(form->DBGrid1->hasFocus());
    QTest::keyClick(form->DBGrid1, Qt::Key_Backtab);
    EXPECT_FALSE(form->DBGrid1->hasFocus());
    EXPECT_EQ(form->CurrentUser, "Bob");
}

TEST_F(OstrelMainTest, AFocusedAddUserTakesReturnAndSpace) {
    Start();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        const int before = modalCount;
        QTest::keyClick(form->btnAdd, key);
        EXPECT_EQ(modalCount, before + 1) << "key " << key;
    }
}

TEST_F(OstrelMainTest, AddingAUserThroughTheWizardSavesItAndItSignsIn) {
    program.WriteUsers({{{"UserID", "1500"}, {"Username", "NewUser1"}, {"Port", "30000"}}});
    bool checkedDefaults = false;
    OnModal<TfrmAddUser>([&](TfrmAddUser& wizard) {
        wizard.FormShow();
        EXPECT_EQ(wizard.windowTitle(), "   Add User");
        EXPECT_EQ(wizard.Notebook1->currentIndex(), 0);
        EXPECT_EQ(wizard.eNewUser->text(), "NewUser2");
        EXPECT_EQ(wizard.sePort->value(), 30001);
        EXPECT_EQ(wizard.dbcbAudio->currentText(), "128k Stereo Audio");
        EXPECT_EQ(wizard.dbcbVideo->currentText(), "256k Video");
        checkedDefaults = true;
        wizard.eNewUser->setText("Walter");
        wizard.ePassword->setText("heisenberg");
        for (int i = 0; i < 3; ++i)
            wizard.btnNext->click();
        wizard.cbAccess[5]->setChecked(true); // Desktop
        wizard.btnCreate->click();
    });
    Start();
    form->btnAdd->click();
    EXPECT_TRUE(checkedDefaults);
    EXPECT_EQ(form->NextPort, 30001);

    EXPECT_THAT(program.UsersColumn("Username"), ElementsAre("NewUser1", "Walter"));
    EXPECT_THAT(program.UsersColumn("UserID"), ElementsAre("1500", "1501"));
    EXPECT_THAT(program.UsersColumn("Port"), ElementsAre("30000", "30001"));
    EXPECT_THAT(program.UsersColumn("DesktopAccess"), ElementsAre("", "True"));
    EXPECT_TRUE(std::filesystem::is_directory(program / "Users/Walter"));
    EXPECT_EQ(form->CurrentUser, "Walter");
    EXPECT_EQ(form->DBEdit2->text(), "Walter");
    EXPECT_EQ(GridName(1), "Walter");
    EXPECT_TRUE(form->PlaylistEntries().empty());
    // The server's sign-in check accepts the new account at once.
    EXPECT_TRUE(SignsIn(program.UsersFile(), "walter", "heisenberg"));
    EXPECT_FALSE(SignsIn(program.UsersFile(), "walter", "wrong"));
    EXPECT_TRUE(ErrorTexts().empty());
}

TEST_F(OstrelMainTest, CancellingTheWizardChangesNothing) {
    program.WriteUsers({{{"Username", "Alice"}, {"Port", "30000"}}});
    const std::string before = program.Read("Users.xml");
    OnModal<TfrmAddUser>([](TfrmAddUser& wizard) { wizard.btnCancel->click(); });
    Start();
    form->btnAdd->click();
    EXPECT_EQ(modalCount, 1);
    EXPECT_EQ(program.Read("Users.xml"), before);
    EXPECT_EQ(form->GridModel().rowCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(program / "Users"));
}

TEST_F(OstrelMainTest, TheWizardRefusesANameOrPortInUseAndKeepsWhatWasTyped) {
    program.WriteUsers({{{"Username", "Alice"}, {"Port", "30000"}}});
    OnModal<TfrmAddUser>([](TfrmAddUser& wizard) {
        wizard.FormShow();
        wizard.eNewUser->setText("ALICE");
        for (int i = 0; i < 3; ++i)
            wizard.btnNext->click();
        wizard.btnCreate->click();
        EXPECT_EQ(wizard.result(), QDialog::Rejected); // still open
        EXPECT_EQ(wizard.eNewUser->text(), "ALICE");
        wizard.eNewUser->setText("Bob");
        wizard.sePort->setValue(30000);
        wizard.btnCreate->click();
        EXPECT_EQ(wizard.result(), QDialog::Rejected);
        wizard.sePort->setValue(30002);
        wizard.btnCreate->click();
    });
    Start();
    form->btnAdd->click();
    EXPECT_THAT(ErrorTexts(), ElementsAre(HasSubstr("already in use"),
                                          HasSubstr("Port 30000 is already used by user \"Alice\"")));
    EXPECT_THAT(program.UsersColumn("Username"), ElementsAre("Alice", "Bob"));
}

TEST_F(OstrelMainTest, DeletingAskSavesAndKeepsTheUsersFolder) {
    program.WriteUsers({{{"Username", "Alice"}, {"Port", "30000"}}, {{"Username", "Bob"}, {"Port", "30001"}}});
    program.Write("Users/Alice/AudioPlayList.lst", "/x.m3u\r\n");
    Start();
    TestPrompts().QueueButton(Button::No);
    form->btnDelete->click();
    EXPECT_EQ(form->GridModel().rowCount(), 2);
    TestPrompts().QueueButton(Button::Yes);
    form->btnDelete->click();
    const auto messages = TestPrompts().Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, "Delete this user?");
    EXPECT_EQ(messages[1].buttons, Button::Yes | Button::No | Button::Cancel);
    EXPECT_THAT(program.UsersColumn("Username"), ElementsAre("Bob"));
    EXPECT_EQ(form->CurrentUser, "Bob");
    EXPECT_TRUE(std::filesystem::exists(program / "Users/Alice/AudioPlayList.lst"));
    TestPrompts().QueueButton(Button::Yes);
    form->btnDelete->click();
    EXPECT_FALSE(form->btnDelete->isEnabled());
    EXPECT_TRUE(program.UsersColumn("Username").empty());
}

TEST_F(OstrelMainTest, EditsOfTheCurrentUserAreSavedWithTheNewPasswordHashed) {
    program.WriteUsers({{{"Username", "Alice"}, {"Port", "30000"}, {"UserActive", "TRUE"}},
                        {{"Username", "Bob"}, {"Port", "30001"}}});
    Start();
    QTest::keyClicks(form->DBEdit3, "typed pw");
    form->JvDBseDevicePort->setValue(31000);
    form->cbAccess[7]->setChecked(true); // Administrator
    form->dbcbVideoProfiles->setCurrentIndex(0);
    form->btnSave->click();
    EXPECT_THAT(program.UsersColumn("Port"), ElementsAre("31000", "30001"));
    EXPECT_THAT(program.UsersColumn("AdminAccess"), ElementsAre("True", ""));
    EXPECT_THAT(program.UsersColumn("VideoProfile"), ElementsAre("28k Video", ""));
    EXPECT_TRUE(SignsIn(program.UsersFile(), "Alice", "typed pw"));
    EXPECT_EQ(form->DBEdit3->text(), ""); // stored, so no longer shown
}

TEST_F(OstrelMainTest, AnEditTakingAnotherUsersNameIsRefusedAndTheRowStaysCurrent) {
    program.WriteUsers({{{"Username", "Alice"}, {"Port", "30000"}}, {{"Username", "Bob"}, {"Port", "30001"}}});
    Start();
    form->DBEdit2->selectAll();
    QTest::keyClicks(form->DBEdit2, "bob");
    form->DBGrid1->selectRow(1);
    EXPECT_THAT(ErrorTexts(), ElementsAre(HasSubstr("already in use")));
    EXPECT_EQ(form->CurrentUser, "Alice");
    EXPECT_EQ(form->DBGrid1->currentIndex().row(), 0);
    form->btnSave->click();
    EXPECT_EQ(ErrorTexts().size(), 2u);
    EXPECT_THAT(program.UsersColumn("Username"), ElementsAre("Alice", "Bob"));
    form->DBEdit2->selectAll();
    QTest::keyClicks(form->DBEdit2, "Carol");
    form->DBGrid1->selectRow(1);
    EXPECT_EQ(form->CurrentUser, "Bob");
    EXPECT_EQ(GridName(0), "Carol");
    form->close();
    EXPECT_THAT(program.UsersColumn("Username"), ElementsAre("Carol", "Bob"));
}

TEST_F(OstrelMainTest, TheNameBoxDropsFilteredCharactersTypedOrPasted) {
    program.WriteUsers({{{"Username", "Alice"}, {"Port", "30000"}}});
    Start();
    form->DBEdit2->clear();
    QTest::keyClicks(form->DBEdit2, "a?b|c 1.\"*:<>");
    EXPECT_EQ(form->DBEdit2->text(), "abc 1.");
    form->DBEdit2->insert("x/y\\z\tq"); // what a paste inserts
    EXPECT_EQ(form->DBEdit2->text(), "abc 1.xyzq");
}

TEST_F(OstrelMainTest, AChosenCustomProfileIsStoredAtOnceAndCancelChangesNothing) {
    program.WriteUsers({{{"Username", "Alice"}, {"Port", "30000"}}});
    Start();
    form->bbCustomAudio->click(); // cancelled
    EXPECT_THAT(program.UsersColumn("CustomAudProfile"), ElementsAre(""));
    TestPrompts().QueueFiles({"/profiles/voice.prx"});
    form->bbCustomAudio->click();
    EXPECT_EQ(TestPrompts().Log().back().file.filter,
              "Windows Media Profile (*.prx)|*.prx|Any File (*.*)|*.*");
    EXPECT_THAT(program.UsersColumn("CustomAudProfile"), ElementsAre("/profiles/voice.prx"));
    EXPECT_EQ(form->dbeCustomAudio->text(), "/profiles/voice.prx");
}

TEST_F(OstrelMainTest, AnUnreadableUsersFileOpensReadOnlyAndClosingKeepsIt) {
    const std::string damaged = "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><ROWDATA>";
    program.Write("Users.xml", damaged);
    Start();
    EXPECT_THAT(ErrorTexts(), ElementsAre(HasSubstr("Unable to read")));
    EXPECT_FALSE(form->btnAdd->isEnabled());
    EXPECT_FALSE(form->btnSave->isEnabled());
    EXPECT_FALSE(form->btnDelete->isEnabled());
    form->btnAddClick();
    EXPECT_EQ(modalCount, 0);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(program.Read("Users.xml"), damaged);
}

TEST_F(OstrelMainTest, ClosingSavesAndKeepsTheWindowPlacement) {
    program.WriteUsers({{{"Username", "Alice"}, {"Port", "30000"}}});
    Start();
    form->cbAccess[2]->setChecked(true);
    form->close();
    EXPECT_THAT(program.UsersColumn("ImageAccess"), ElementsAre("True"));
    EXPECT_THAT(program.Read("main.ini"), HasSubstr("[frmOstrelMain]"));
}

TEST_F(OstrelMainTest, WithoutMainIniClosingCreatesNone) {
    std::filesystem::remove(program.Paths().MainIniFile);
    Start();
    form->close();
    EXPECT_FALSE(std::filesystem::exists(program.Paths().MainIniFile));
}

TEST_F(OstrelMainTest, ThePopupMenuHoldsItsItemsAndTheSkins) {
    program.Write("skins/Slate.skn", "QWidget { color: black; }");
    program.Write("skins/Birch.skn", "QWidget { color: black; }");
    Start();
    QStringList captions;
    for (QAction* item : form->pmApp->actions())
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(captions.join(','), "Add User,-,Skins,-,Help,-,About,-,Exit");
    EXPECT_EQ(form->miSkins1->actions().size(), 2);
}

} // namespace
