#include "desktop/WindowPlacement.h"
#include "support/TempFolder.h"

#include <QWidget>

#include <gtest/gtest.h>

using platform::data::IniFile;
using namespace platform::desktop;
using testsupport::TempFolder;

TEST(WindowPlacement, SavedIntoTheWindowsOwnSectionAndRestored) {
    TempFolder folder;
    const auto file = folder.Write("main.ini", "[MAIN]\r\nSKINFILE=\r\n");
    IniFile ini(file);
    QWidget window;
    window.setGeometry(40, 60, 500, 300);
    SaveWindowPlacement(window, ini, "frmShelvorMain");
    EXPECT_EQ(testsupport::ReadAll(file),
              "[MAIN]\r\nSKINFILE=\r\n[frmShelvorMain]\r\nLeft=40\r\nTop=60\r\nWidth=500\r\n"
              "Height=300\r\nWindowState=0\r\n");

    QWidget reopened;
    EXPECT_TRUE(RestoreWindowPlacement(reopened, ini, "frmShelvorMain"));
    EXPECT_EQ(reopened.geometry(), QRect(40, 60, 500, 300));
    EXPECT_FALSE(reopened.isMaximized());
}

TEST(WindowPlacement, AMaximisedWindowKeepsItsNormalPlacement) {
    TempFolder folder;
    IniFile ini(folder / "main.ini");
    QWidget window;
    window.setGeometry(10, 20, 400, 250);
    window.show();
    window.showMaximized();
    SaveWindowPlacement(window, ini, "frmOstrelMain");
    EXPECT_EQ(ini.ReadInteger("frmOstrelMain", "WindowState", -1), 2);
    EXPECT_EQ(ini.ReadInteger("frmOstrelMain", "Width", 0), 400);

    QWidget reopened;
    ASSERT_TRUE(RestoreWindowPlacement(reopened, ini, "frmOstrelMain"));
    EXPECT_TRUE(reopened.windowState() & Qt::WindowMaximized);
}

TEST(WindowPlacement, NothingStoredLeavesTheWindowAlone) {
    TempFolder folder;
    IniFile ini(folder.Write("main.ini", "[FormRemoteMain]\r\nLeft=5\r\n"));
    QWidget window;
    window.setGeometry(1, 2, 300, 200);
    EXPECT_FALSE(RestoreWindowPlacement(window, ini, "FormRemoteMain"));
    EXPECT_FALSE(RestoreWindowPlacement(window, ini, "frmShelvorMain"));
    EXPECT_EQ(window.geometry(), QRect(1, 2, 300, 200));
}

TEST(WindowPlacement, APositionOnNoScreenIsLeftOut) {
    TempFolder folder;
    IniFile ini(folder.Write("main.ini", "[frmShelvorMain]\r\nLeft=-90000\r\nTop=-90000\r\n"
                                         "Width=640\r\nHeight=480\r\nWindowState=0\r\n"));
    QWidget window;
    window.setGeometry(30, 30, 100, 100);
    ASSERT_TRUE(RestoreWindowPlacement(window, ini, "frmShelvorMain"));
    EXPECT_EQ(window.geometry(), QRect(30, 30, 640, 480));
}

TEST(WindowPlacement, EdgesPastTheNumberRangeAreTakenAsNothingStored) {
    TempFolder folder;
    const std::string entries[] = {
        "Left=2147483000\r\nTop=20\r\nWidth=2000\r\nHeight=480\r\n",
        "Left=20\r\nTop=2147483000\r\nWidth=640\r\nHeight=2000\r\n",
    };
    for (const std::string& entry : entries) {
        IniFile ini(folder.Write("main.ini", "[frmShelvorMain]\r\n" + entry + "WindowState=0\r\n"));
        QWidget window;
        window.setGeometry(30, 30, 100, 100);
        EXPECT_FALSE(RestoreWindowPlacement(window, ini, "frmShelvorMain")) << entry;
        EXPECT_EQ(window.geometry(), QRect(30, 30, 100, 100)) << entry;
    }
}
