// The editor's layout without its window: saving, item numbers, edits and control states.
#include "RemoteFixture.h"

#include "RemoteLayoutDocument.h"

#include <gtest/gtest.h>

namespace {

// HALVIK_FIXTURES_DIR must expand to a string literal, since it is joined to "/remote/" by literal
// concatenation.
const std::string kFixtures = HALVIK_FIXTURES_DIR "/remote/";

// Builds a layout with four kinds of item and compares both saved files byte for byte with
// fixtures. The label text holds <, >, & and quotes and the button code holds a CRLF, so the way
// these are written is part of the comparison.
TEST(RemoteLayoutDocumentTest, ASavedLayoutMatchesTheGoldenFiles) {
    RemoteProgramFolder program;
    RemoteLayoutDocument document(program.Paths());
    const std::string remote = (program / "Remotes/Den.rmc").string();
    document.RenameRemote(remote);
    // The background is given in its stored form, relative, with backslashes.
    document.InitRemoteRecord("..\\Remotes\\images\\MediumBlue.gif");
    document.SetPlugin("irsend.so");

    // Each Set call below acts on the item that the latest AddItem made current.
    document.AddItem(NewRemoteItem::Label);
    document.SetItemString("Text", "Den <TV> & \"more\"");
    document.SetItemString("Color", "FF0000");
    document.SetItemString("FontColor", "FFFFFF");
    document.SetItemString("fontname", "Sans");
    document.SetItemInteger("fontsize", 10);
    // The style is stored as the combined value 5.
    document.SetItemInteger("Fontstyle", 1 | 4);
    document.AddItem(NewRemoteItem::Button);
    document.SetItemString("Code", "0000 006D 0022\r\n0002 0155");
    document.SetItemString("Channel", "+");
    document.SetItemString("Hint", "Next channel");
    document.AddItem(NewRemoteItem::ChannelEditor);
    document.AddItem(NewRemoteItem::ChannelChanger);
    document.SetItemString("Editor", "Channel Editor");
    // The image is given as an absolute path inside the program's images folder.
    document.SetItemImage(program.Paths().RemoteImagesPath + "change5.gif");
    // Moves item 2, the button; the reopened layout reads its Top back as "40".
    document.StoreItemPosition(2, 40, 25);
    document.SaveRemote();

    // The fixtures hold the program folder as @APP@.
    auto expected = [&](const std::string& name) {
        // Saved files carry the program folder, which differs with each temporary folder, so every
        // @APP@ in the fixture is replaced with AppPath before comparing.
        std::string text = testsupport::ReadAll(kFixtures + name);
        for (std::size_t at; (at = text.find("@APP@")) != std::string::npos;)
            text.replace(at, 5, program.Paths().AppPath);
        return text;
    };
    EXPECT_EQ(program.Read("Remotes/Den.rmc"), expected("Den.rmc"));
    EXPECT_EQ(program.Read("Remotes/Den.rml"), expected("Den.rml"));
    // A save clears the modified flag.
    EXPECT_FALSE(document.Modified());

    // And reads back as it was written.
    RemoteLayoutDocument reopened(program.Paths());
    // Only the .rmc is named; the items come back through the table that it names.
    reopened.LoadRemote(remote);
    EXPECT_EQ(reopened.EditedRemote.Plugin, "irsend.so");
    EXPECT_EQ(reopened.cdsCodeData.RecordCount(), 4);
    // LocateItem makes item 2 current and reports whether it exists; ASSERT stops the test rather
    // than read another item's fields.
    ASSERT_TRUE(reopened.LocateItem(2));
    EXPECT_EQ(reopened.ItemString("Code"), "0000 006D 0022\r\n0002 0155");
    EXPECT_EQ(reopened.ItemString("Top"), "40");
}

// New IDs are one above the highest ID present, and gaps are not reused. Deleting 2 from {1,2,3}
// still gives 4 next; deleting 4 from {1,3,4} leaves 3 as the highest, so 4 comes back.
TEST(RemoteLayoutDocumentTest, NewItemsAreNumberedAboveTheHighest) {
    RemoteProgramFolder program;
    RemoteLayoutDocument document(program.Paths());
    document.RenameRemote((program / "Remotes/n.rmc").string());
    EXPECT_EQ(document.NextItemID(), 1);
    EXPECT_EQ(document.AddItem(NewRemoteItem::Label), 1);
    EXPECT_EQ(document.AddItem(NewRemoteItem::Button), 2);
    EXPECT_EQ(document.AddItem(NewRemoteItem::Image), 3);
    ASSERT_TRUE(document.LocateItem(2));
    document.DeleteCurrentItem();
    EXPECT_EQ(document.AddItem(NewRemoteItem::ChannelEditor), 4);
    ASSERT_TRUE(document.LocateItem(4));
    document.DeleteCurrentItem();
    EXPECT_EQ(document.AddItem(NewRemoteItem::ChannelChanger), 4);
}

TEST(RemoteLayoutDocumentTest, NewItemsTakeTheirStartingValues) {
    RemoteProgramFolder program;
    RemoteLayoutDocument document(program.Paths());
    document.RenameRemote((program / "Remotes/n.rmc").string());
    // bounds lists top, left, height and width in the order the loop joins them.
    const struct {
        NewRemoteItem kind;
        const char* text;
        const char* type;
        const char* bounds; // top left height width
    } cases[] = {
        {NewRemoteItem::Label, "New Label", "Label", "10 10 20 60"},
        {NewRemoteItem::Button, "New Button", "Button", "15 10 20 60"},
        {NewRemoteItem::Image, "New Image", "Image", "10 10 20 60"},
        {NewRemoteItem::ChannelEditor, "Channel Editor", "Chan", "10 10 15 40"},
        {NewRemoteItem::ChannelChanger, "Channel Changer", "Chbtn", "10 10 15 40"},
    };
    for (const auto& c : cases) {
        // Modified is cleared before each add, so each case shows that AddItem alone marks the
        // layout changed.
        document.SetModified(false);
        document.AddItem(c.kind);
        EXPECT_TRUE(document.Modified());
        EXPECT_EQ(document.ItemString("Text"), c.text);
        EXPECT_EQ(document.ItemString("type"), c.type);
        EXPECT_EQ(document.ItemString("Top") + " " + document.ItemString("Left") + " " +
                      document.ItemString("Height") + " " + document.ItemString("Width"),
                  c.bounds);
        const bool image = c.kind == NewRemoteItem::Image;
        // Only the Image kind starts with a picture, button.bmp in the program's images folder;
        // other kinds leave ImageFile empty.
        EXPECT_EQ(document.ItemString("ImageFile"), image ? program.Paths().RemoteImagesPath + "button.bmp" : "");
    }
    // That picture file is written into Remotes/images/ and starts with the BMP signature "BM".
    EXPECT_EQ(program.Read("Remotes/images/button.bmp").substr(0, 2), "BM");
}

// "chbtn" gives the same states as "Chbtn", so the type is matched ignoring case; an unlisted type
// such as "Slider" turns on only the row controls.
TEST(RemoteLayoutDocumentTest, ControlsAreEnabledByItemType) {
    const struct {
        const char* type;
        bool settings, image, editor, code;
    } cases[] = {
        {"Image", false, true, false, true},  {"Button", true, true, false, true},
        {"Label", true, false, false, false}, {"Chan", true, false, false, false},
        {"Chbtn", false, true, true, false},  {"chbtn", false, true, true, false},
        {"Slider", false, false, false, false},
    };
    for (const auto& c : cases) {
        const ItemControlStates states = ItemControlStatesFor(true, c.type);
        EXPECT_TRUE(states.rowControls) << c.type;
        EXPECT_EQ(states.settings, c.settings) << c.type;
        EXPECT_EQ(states.image, c.image) << c.type;
        EXPECT_EQ(states.editor, c.editor) << c.type;
        EXPECT_EQ(states.code, c.code) << c.type;
    }
    // With no item current, every control is off, whatever the type.
    const ItemControlStates none = ItemControlStatesFor(false, "Image");
    EXPECT_FALSE(none.rowControls || none.settings || none.image || none.editor || none.code);
}

// A .rmc with no Codefile key still opens, with an empty item table and a code file named after
// the layout (bare.rmc gives bare.rml). An item of unknown type must then survive a load and a
// save byte for byte.
TEST(RemoteLayoutDocumentTest, AMissingItemTableOpensEmptyAndUnknownTypesSurviveASave) {
    RemoteProgramFolder program;
    const auto remote = program.Write("Remotes/bare.rmc", "[MAIN]\r\nTVTunerType=Plugin\r\n");
    RemoteLayoutDocument document(program.Paths());
    document.LoadRemote(remote.string());
    EXPECT_TRUE(document.cdsCodeData.IsEmpty());
    EXPECT_EQ(document.CodeFileName, (program / "Remotes/bare.rml").string());

    program.Write("Remotes/bare.rml", testsupport::ReadAll(kFixtures + "Unknown.rml"));
    document.LoadRemote(remote.string());
    ASSERT_EQ(document.cdsCodeData.RecordCount(), 1);
    document.SaveRemote();
    EXPECT_EQ(program.Read("Remotes/bare.rml"), testsupport::ReadAll(kFixtures + "Unknown.rml"));
}

// Layout-level settings mark the layout changed, just as item edits do, and a save clears the
// flag.
TEST(RemoteLayoutDocumentTest, LayoutSettingsMarkTheLayoutChanged) {
    RemoteProgramFolder program;
    RemoteLayoutDocument document(program.Paths());
    document.RenameRemote((program / "Remotes/s.rmc").string());
    document.SetRemoteType("plugin");
    EXPECT_TRUE(document.Modified());
    EXPECT_TRUE(document.IsPluginRemote());
    document.SaveRemote();
    EXPECT_FALSE(document.Modified());
    document.SetBackground("..\\Remotes\\images\\bg.gif");
    EXPECT_TRUE(document.Modified());
    // The stored "..\\Remotes\\images\\bg.gif" resolves against the program folder to AppPath +
    // "Remotes/images/bg.gif".
    EXPECT_EQ(document.PicturePath(document.EditedRemote.Imagefile), program.Paths().AppPath + "Remotes/images/bg.gif");
}

} // namespace
