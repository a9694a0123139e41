/*
 * Tests of saving a window's placement into an INI section named after the window and restoring
 * it, and of FitIntoArea, which fits a rectangle into an area. Saving appends Left, Top, Width,
 * Height and WindowState (0 normal, 2 maximised) with CRLF line ends after the file's other
 * entries, and a maximised window keeps its normal size. Restoring returns false and leaves the
 * window alone when entries are missing or edges overflow an int, drops a position on no screen,
 * and moves and shrinks the window into the primary screen's available area.
 */
#include "desktop/WindowPlacement.h"
#include "desktop/ScreenFit.h"
#include "support/TempFolder.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <string>

#include <gtest/gtest.h>

using platform::data::IniFile;
using namespace platform::desktop;
using testsupport::TempFolder;

TEST(WindowPlacement, SavedIntoTheWindowsOwnSectionAndRestored) {
    TempFolder folder;
    // The existing section and entry stay as they were, ahead of the new section.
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
    // Saved as maximised, but with its normal width 400, not the maximised one.
    EXPECT_EQ(ini.ReadInteger("frmOstrelMain", "WindowState", -1), 2);
    EXPECT_EQ(ini.ReadInteger("frmOstrelMain", "Width", 0), 400);

    QWidget reopened;
    ASSERT_TRUE(RestoreWindowPlacement(reopened, ini, "frmOstrelMain"));
    EXPECT_TRUE(reopened.windowState() & Qt::WindowMaximized);
}

TEST(WindowPlacement, NothingStoredLeavesTheWindowAlone) {
    TempFolder folder;
    // A section holding only Left counts as nothing stored, as does a missing section.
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
    // The position is dropped and the stored size still taken.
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

// A placement kept on a larger screen (its right part past this screen's edge, its size
// larger than this screen) opens whole on this one.
TEST(WindowPlacement, ARestoredWindowIsMovedAndShrunkToFitASmallerScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QRect stored;
        bool fixedSize;
    };
    const Case cases[] = {
        {QRect(area.right() - 200, area.top() + 40, 678, 472), false},   // right part off
        {QRect(area.left() + 20, area.bottom() - 50, 400, 300), false},   // bottom part off
        {QRect(area.left() + 10, area.top() + 10, area.width() + 800, area.height() + 500), false},
        {QRect(area.right() - 200, area.bottom() - 100, 300, 200), true}, // fixed: moved only
    };
    TempFolder folder;
    for (const Case& c : cases) {
        IniFile ini(folder.Write(
            "main.ini", "[frmOstrelMain]\r\nLeft=" + std::to_string(c.stored.x()) +
                            "\r\nTop=" + std::to_string(c.stored.y()) +
                            "\r\nWidth=" + std::to_string(c.stored.width()) +
                            "\r\nHeight=" + std::to_string(c.stored.height()) + "\r\nWindowState=0\r\n"));
        QWidget window;
        if (c.fixedSize)
            window.setFixedSize(c.stored.size());
        ASSERT_TRUE(RestoreWindowPlacement(window, ini, "frmOstrelMain"));
        EXPECT_TRUE(area.contains(window.geometry())) << window.geometry().x() << ","
                                                      << window.geometry().y() << " "
                                                      << window.geometry().width() << "x"
                                                      << window.geometry().height();
        // Stored size capped by the area, so a window 800 wider than the screen opens at the
        // screen's width.
        EXPECT_EQ(window.size(), c.stored.size().boundedTo(area.size()));
    }
}

TEST(ScreenFit, ARectangleIsShrunkAndMovedIntoTheArea) {
    const QRect area(0, 0, 1024, 768);
    struct Case {
        QRect rect;
        QSize minimum;
        QRect expected;
    };
    // For (900,500,678,472) the right edge 1578 passes 1024, so x = 1024 - 678 = 346 and y = 768 -
    // 472 = 296; a minimum of 1100 outranks the area's width and leaves x at 0.
    const Case cases[] = {
        {QRect(100, 100, 400, 300), QSize(), QRect(100, 100, 400, 300)},   // already inside
        {QRect(900, 500, 678, 472), QSize(), QRect(346, 296, 678, 472)},   // pulled back in
        {QRect(-50, -20, 300, 200), QSize(), QRect(0, 0, 300, 200)},       // past the top-left
        {QRect(10, 10, 1400, 900), QSize(), QRect(0, 0, 1024, 768)},       // shrunk
        {QRect(10, 10, 1400, 900), QSize(1100, 500), QRect(0, 0, 1100, 768)}, // minimum kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitIntoArea(c.rect, area, c.minimum), c.expected) << c.rect.x() << "," << c.rect.y();
}
