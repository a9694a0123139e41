/*
 * Tests the skin menu in three steps: finding skin files in the skins folder, filling a menu with
 * one checkable item per skin, and the click handler that applies a skin, checks its item and
 * records the choice. DesktopProgramFolder provides a temporary program folder with a skins
 * folder, the program's paths and a main.ini template. The helpers sort file names and menu items,
 * so the checks do not depend on the order in which the folder is listed. The click tests give
 * FillSkinMenu a callback that passes the triggered action to PopupMenuItemsClick, together with a
 * TSkinData whose style-sheet callback records every sheet it applies.
 */
#include "DesktopFixture.h"
#include "SkinMenu.h"

#include "data/IniFile.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The folder listing comes in no fixed order, so names are sorted before they are compared.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

struct MenuItem {
    std::string text;
    std::string data;
    bool checked;
};

// Items are sorted by their data, the plain file name, and not by the caption, which may hold a
// doubled "&".
std::vector<MenuItem> ItemsOf(const QMenu& menu) {
    std::vector<MenuItem> items;
    for (const QAction* action : menu.actions())
        items.push_back({action->text().toStdString(), action->data().toString().toStdString(),
                         action->isChecked()});
    std::sort(items.begin(), items.end(),
              [](const MenuItem& a, const MenuItem& b) { return a.data < b.data; });
    return items;
}

} // namespace

TEST(SkinFileNames, ListsSknEntriesOfTheSkinsFolder) {
    DesktopProgramFolder program;
    program.WriteSkin("Slate.skn", "");
    program.WriteSkin("HARBOUR.SKN", "");
    program.WriteSkin("notes.txt", "");
    program.WriteSkin("Slate.skn.bak", "");
    // The expected list shows that the name alone decides: HARBOUR.SKN counts in capitals, even a
    // folder named folder.skn is listed, and notes.txt and Slate.skn.bak are left out.
    std::filesystem::create_directories(program.Folder() / "skins" / "folder.skn");
    EXPECT_EQ(Sorted(SkinFileNames(program.Paths().SkinsPath)),
              (std::vector<std::string>{"HARBOUR.SKN", "Slate.skn", "folder.skn"}));
}

TEST(SkinFileNames, AMissingSkinsFolderHasNone) {
    DesktopProgramFolder program;
    // A skins folder that does not exist gives an empty list and raises no error.
    EXPECT_TRUE(SkinFileNames(program.Paths().SkinsPath).empty());
}

TEST(FillSkinMenu, ChecksTheSkinInForceIgnoringCase) {
    DesktopProgramFolder program;
    program.WriteSkin("Slate.skn", "");
    program.WriteSkin("Harbour.skn", "");
    QMenu menu;
    // Only the file name of the skin in force is compared, ignoring case, so
    // "/elsewhere/skins/SLATE.SKN" checks the item for Slate.skn even though the folder differs.
    FillSkinMenu(menu, program.Paths().SkinsPath, "/elsewhere/skins/SLATE.SKN", {});
    const auto items = ItemsOf(menu);
    ASSERT_EQ(items.size(), 2u);
    // Sorted by data, Harbour.skn comes before Slate.skn.
    EXPECT_EQ(items[0].data, "Harbour.skn");
    EXPECT_FALSE(items[0].checked);
    EXPECT_EQ(items[1].data, "Slate.skn");
    EXPECT_TRUE(items[1].checked);
    for (const QAction* action : menu.actions())
        EXPECT_TRUE(action->isCheckable());
}

TEST(FillSkinMenu, NoSkinInForceChecksNothingAndItemsAlreadyThereStay) {
    DesktopProgramFolder program;
    program.WriteSkin("Slate.skn", "");
    QMenu menu;
    menu.addAction(QStringLiteral("Existing"));
    // An empty skin in force checks nothing, and the new items are added after the actions the
    // menu already has.
    FillSkinMenu(menu, program.Paths().SkinsPath, "", {});
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), "Existing");
    EXPECT_FALSE(menu.actions()[1]->isChecked());
}

// An "&" in a file name is a mnemonic mark in Qt: the caption doubles it, the data keeps the name.
TEST(FillSkinMenu, KeepsTheFileNameInTheItemData) {
    DesktopProgramFolder program;
    program.WriteSkin("Rock&Roll.skn", "");
    QMenu menu;
    FillSkinMenu(menu, program.Paths().SkinsPath, "", {});
    const auto items = ItemsOf(menu);
    ASSERT_EQ(items.size(), 1u);
    // The caption doubles the ampersand, so Qt shows it as a plain "&" and not as a mnemonic.
    EXPECT_EQ(items[0].text, "Rock&&Roll.skn");
    EXPECT_EQ(items[0].data, "Rock&Roll.skn");
}

TEST(PopupMenuItemsClick, AppliesAndRemembersTheChosenSkin) {
    DesktopProgramFolder program;
    program.WriteTemplateMainIni();
    const auto slate = program.WriteSkin("Slate.skn", "QWidget { color: gray; }");
    program.WriteSkin("Harbour.skn", "QWidget { color: navy; }");
    std::vector<std::string> applied;
    // The callback stands in for applying a style sheet; the test keeps every sheet passed to it,
    // in order.
    TSkinData skin([&](const std::string& sheet) { applied.push_back(sheet); });

    QMenu popup;
    QMenu mainMenu;
    const auto click = [&](QAction* item) { PopupMenuItemsClick(*item, skin, program.Paths()); };
    FillSkinMenu(popup, program.Paths().SkinsPath, "", click);
    // Both menus share one click handler, but each FillSkinMenu call makes its own items.
    FillSkinMenu(mainMenu, program.Paths().SkinsPath, "", click);

    QAction* slateItem = nullptr;
    for (QAction* action : popup.actions())
        if (action->data().toString() == "Slate.skn")
            slateItem = action;
    ASSERT_NE(slateItem, nullptr);
    // Triggering the item runs the click callback given to FillSkinMenu, as a user's click would.
    slateItem->trigger();

    EXPECT_TRUE(slateItem->isChecked());
    EXPECT_EQ(skin.SkinFile(), slate.string());
    EXPECT_EQ(applied, std::vector<std::string>{"QWidget { color: gray; }"});
    // The "?" default shows up only if the MAIN/SKINFILE key was never written; here it must hold
    // the full path of the chosen file.
    EXPECT_EQ(platform::data::IniFile(program.Paths().MainIniFile).ReadString("MAIN", "SKINFILE", "?"),
              slate.string());
    // The other menu of the window keeps its own check marks.
    for (const QAction* action : mainMenu.actions())
        EXPECT_FALSE(action->isChecked());

    // Only one item of a menu is checked at a time.
    for (QAction* action : popup.actions())
        if (action != slateItem)
            action->trigger();
    // Triggering the other items of the same menu clears Slate's check mark, so the menu's items
    // exclude one another.
    EXPECT_FALSE(slateItem->isChecked());
}

// The item's data holds the exact file name, so a name with "&" can be chosen from the menu.
TEST(PopupMenuItemsClick, ChoosesAFileNameWithAnAmpersand) {
    DesktopProgramFolder program;
    const auto rock = program.WriteSkin("Rock&Roll.skn", "rock");
    TSkinData skin([](const std::string&) {});
    QMenu menu;
    FillSkinMenu(menu, program.Paths().SkinsPath, "",
                 [&](QAction* item) { PopupMenuItemsClick(*item, skin, program.Paths()); });
    ASSERT_EQ(menu.actions().size(), 1);
    // The only item is Rock&Roll.skn; its data, not its doubled caption, leads to the file.
    menu.actions()[0]->trigger();
    EXPECT_EQ(skin.SkinFile(), rock.string());
}

// A skin file that disappeared: the item is checked, the skin in force stays and is stored again.
TEST(PopupMenuItemsClick, AVanishedFileKeepsTheSkinInForce) {
    DesktopProgramFolder program;
    const auto slate = program.WriteSkin("Slate.skn", "a");
    const auto gone = program.WriteSkin("Gone.skn", "b");
    TSkinData skin([](const std::string&) {});
    skin.SetSkinFile(slate.string());
    QMenu menu;
    FillSkinMenu(menu, program.Paths().SkinsPath, slate.string(),
                 [&](QAction* item) { PopupMenuItemsClick(*item, skin, program.Paths()); });
    // The file is removed after the menu is filled, so its item exists but points at a missing
    // file.
    std::filesystem::remove(gone);
    for (QAction* action : menu.actions())
        if (action->data().toString() == "Gone.skn")
            action->trigger();
    // The skin in force keeps the path it had before the click.
    EXPECT_EQ(skin.SkinFile(), slate.string());
    EXPECT_EQ(platform::data::IniFile(program.Paths().MainIniFile).ReadString("MAIN", "SKINFILE", "?"),
              slate.string());
}
