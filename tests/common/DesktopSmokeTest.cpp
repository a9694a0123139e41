// Smoke test on a real X server (run under xvfb-run): a shipped skin applied to the whole
// application, then the About box and the "File Types" dialog opened modally and closed again,
// as a user would.
#include "AboutBox.h"
#include "DesktopFixture.h"
#include "FileTypesForm.h"
#include "MiscUtils.h"

#include "desktop/EventGuard.h"
#include "desktop/ScriptedPrompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QWindow>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

platform::desktop::ScriptedPrompts& Prompts() {
    static platform::desktop::ScriptedPrompts prompts;
    return prompts;
}

// Runs `act` on the modal dialog once it is up; gives up (and closes whatever is modal) after
// a few seconds so that a dialog that never opens cannot hang the test.
void WhenModal(const std::function<void(QWidget&)>& act) {
    auto* poll = new QTimer;
    auto* started = new QElapsedTimer;
    started->start();
    QObject::connect(poll, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->isVisible() && modal->windowHandle() != nullptr &&
            modal->windowHandle()->isExposed()) {
            poll->stop();
            act(*modal);
        } else if (started->elapsed() > 10000) {
            poll->stop();
            ADD_FAILURE() << "no modal dialog appeared";
            if (modal != nullptr)
                modal->close();
        } else {
            return;
        }
        poll->deleteLater();
        delete started;
    });
    poll->start(20);
}

class DesktopSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        program.WriteTemplateMainIni();
        std::filesystem::create_directories(program.Paths().SkinsPath);
        std::filesystem::copy_file(std::filesystem::path(HALVIK_INSTALL_DIR) / "skins" / "Slate.skn",
                                   std::filesystem::path(program.Paths().SkinsPath) / "Slate.skn");
        SelectSkinFile(skin, "Slate.skn", program.Paths());
        ASSERT_FALSE(qApp->styleSheet().isEmpty());
    }
    void TearDown() override { skin.SetSkinFile(""); }

    DesktopProgramFolder program;
    TSkinData skin;
};

} // namespace

TEST_F(DesktopSmoke, AboutBoxOpensPaintsAndCloses) {
    bool shown = false;
    WhenModal([&](QWidget& modal) {
        auto* box = dynamic_cast<TAboutBox*>(&modal);
        ASSERT_NE(box, nullptr);
        shown = true;
        EXPECT_FALSE(box->grab().isNull());
        EXPECT_EQ(box->Version->text(), "Version 1.1.0.9 Beta ");
        box->OKButton->click();
    });
    ShowAboutBox();
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DesktopSmoke, FileTypesDialogOpensSwitchesAndCloses) {
    TfrmFileTypes form(Prompts(), program.Paths());
    bool shown = false;
    WhenModal([&](QWidget& modal) {
        ASSERT_EQ(&modal, &form);
        shown = true;
        EXPECT_EQ(form.mTypes->toPlainText(), "MP3\nWAV\nMID");
        EXPECT_FALSE(form.grab().isNull());
        form.bbVideo->click();
        EXPECT_EQ(form.gbType->title(), "Video");
        form.BitBtn1->click();
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Prompts().Log().empty());
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::desktop::GuardedApplication application(argc, argv, Prompts());
    application.setApplicationDisplayName(QStringLiteral("Halvik Smoke Test"));
    return RUN_ALL_TESTS();
}
