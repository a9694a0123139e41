// The built-in layouts and the pictures written with them.
#include "RemoteFixture.h"

#include "RemoteLayoutDocument.h"
#include "RemotePictures.h"
#include "ResourceExport.h"

#include "data/Dataset.h"
#include "files/PathNames.h"

#include <gtest/gtest.h>

namespace {

// One expected item of a built-in layout, in the order ExpectRows checks its fields; an empty
// picture means the ImageFile field must be null, while an empty hint or channel means that field
// must read back as empty text.
struct BuiltInRow {
    int id;
    const char* type;
    const char* text;
    const char* picture;
    int top, left, height, width;
    const char* hint;
    const char* channel;
};

// Expected rows of the plugin layout, in the order the table holds them rather than ID order (20
// comes before 19); ExpectRows walks this array and the table in step, so the two orders must
// agree. The single "Chan" row has no picture and so expects a null ImageFile.
const BuiltInRow kPluginRows[] = {
    {8, "Image", "Power", "power4.gif", 22, 43, 20, 60, "", ""},
    {20, "Image", "Ch 5", "chb_5.gif", 205, 53, 20, 60, "", "5"},
    {19, "Image", "Ch 4", "chb_4.gif", 205, 31, 20, 60, "", "4"},
    {21, "Image", "Ch 6", "chb_6.gif", 205, 75, 20, 60, "", "6"},
    {22, "Image", "Ch 7", "chb_7.gif", 225, 31, 20, 60, "", "7"},
    {23, "Image", "Ch 8", "chb_8.gif", 225, 53, 20, 60, "", "8"},
    {24, "Image", "Ch 9", "chb_9.gif", 225, 76, 20, 60, "", "9"},
    {15, "Image", "Channel -", "priorc.gif", 245, 31, 20, 60, "Prior Channel", "-"},
    {13, "Image", "Channel +", "nextc.gif", 245, 76, 20, 60, "Next Channel", "+"},
    {16, "Image", "Ch 1", "chb_1.gif", 185, 31, 20, 60, "", "1"},
    {17, "Image", "Ch 2", "chb_2.gif", 185, 53, 20, 60, "", "2"},
    {18, "Image", "Ch 3", "chb_3.gif", 185, 75, 20, 60, "", "3"},
    {25, "Image", "Ch 0", "chb_0.gif", 245, 53, 20, 60, "", "0"},
    {29, "Image", "TV", "TV_CBL_SAT_2.gif", 49, 30, 20, 60, "", ""},
    {30, "Image", "Cable Power", "TV_CBL_SAT_1.gif", 49, 48, 20, 60, "", ""},
    {31, "Image", "Preset 1", "prebb_1.gif", 272, 35, 20, 60, "Preset 1", "15"},
    {33, "Image", "Preset 2", "prebb_2.gif", 290, 35, 20, 60, "Preset 2", "40"},
    {34, "Image", "Preset 3", "prebb_3.gif", 308, 35, 20, 60, "Preset 3", "22"},
    {41, "Image", "New Image", "TV_CBL_SAT_3.gif", 49, 66, 20, 60, "", ""},
    {42, "Image", "New Image", "TV_CBL_SAT_4.gif", 49, 84, 20, 60, "", ""},
    {43, "Chan", "Channel Editor", "", 133, 37, 15, 54, "", ""},
    {44, "Chbtn", "Channel Changer", "change5.gif", 149, 37, 15, 40, "", ""},
    {45, "Image", "New Image", "guide_5.gif", 96, 32, 20, 60, "Guide", ""},
};

// Expected rows of the tuner layout under the same rules: 20 rows, whose preset pictures carry
// channels 3, 7, 16, 28 and 34 and no hints.
const BuiltInRow kTunerRows[] = {
    {20, "Image", "Ch 5", "chb_5.gif", 140, 53, 20, 60, "", "5"},
    {19, "Image", "Ch 4", "chb_4.gif", 140, 31, 20, 60, "", "4"},
    {21, "Image", "Ch 6", "chb_6.gif", 140, 75, 20, 60, "", "6"},
    {22, "Image", "Ch 7", "chb_7.gif", 160, 31, 20, 60, "", "7"},
    {23, "Image", "Ch 8", "chb_8.gif", 160, 53, 20, 60, "", "8"},
    {24, "Image", "Ch 9", "chb_9.gif", 160, 75, 20, 60, "", "9"},
    {15, "Image", "Channel -", "priorc.gif", 180, 31, 20, 60, "", "-"},
    {13, "Image", "Channel +", "nextc.gif", 180, 75, 20, 60, "", "+"},
    {16, "Image", "Ch 1", "chb_1.gif", 120, 31, 20, 60, "", "1"},
    {17, "Image", "Ch 2", "chb_2.gif", 120, 53, 20, 60, "", "2"},
    {18, "Image", "Ch 3", "chb_3.gif", 120, 75, 20, 60, "", "3"},
    {25, "Image", "Ch 0", "chb_0.gif", 180, 53, 20, 60, "", "0"},
    {26, "Image", "New Image", "preb_1.gif", 214, 35, 20, 60, "", "3"},
    {28, "Image", "New Image", "preb_2.gif", 238, 35, 20, 60, "", "7"},
    {29, "Image", "New Image", "preb_3.gif", 262, 35, 20, 60, "", "16"},
    {30, "Image", "New Image", "preb_4.gif", 286, 35, 20, 60, "", "28"},
    {31, "Image", "New Image", "preb_5.gif", 310, 35, 20, 60, "", "34"},
    {36, "Chan", "Channel Editor", "", 61, 36, 15, 56, "", ""},
    {37, "Chbtn", "Channel Changer", "change5.gif", 78, 37, 15, 40, "", ""},
    {39, "Image", "New Image", "power4.gif", 25, 42, 20, 60, "", ""},
};

// Checks every field of every row of a table against the expected rows; `imageFolder` is what
// the pictures' folder must be ("" for any folder).
template <std::size_t N>
void ExpectRows(platform::data::Dataset& table, const BuiltInRow (&rows)[N], const std::string& imageFolder) {
    // ASSERT ends the check when the counts differ, so the walk below never runs past the last
    // record.
    ASSERT_EQ(table.RecordCount(), int(N));
    // Rows are matched by position: the first record against the first array entry, with Next at
    // the end of each pass.
    table.First();
    for (const BuiltInRow& row : rows) {
        // Every failure inside this pass is labelled with the row's ID.
        SCOPED_TRACE("ID " + std::to_string(row.id));
        auto text = [&](const char* field) { return table.FieldByName(field).AsString(); };
        EXPECT_EQ(table.FieldByName("ID").AsInteger(), row.id);
        EXPECT_EQ(text("type"), row.type);
        EXPECT_EQ(text("Text"), row.text);
        const std::string picture = text("ImageFile");
        // An empty expected picture must be a null field, not an empty string.
        if (*row.picture == '\0') {
            EXPECT_TRUE(table.FieldByName("ImageFile").IsNull());
        } else {
            // Only the file name is compared here, taken by filename() after ToSlashes has
            // rewritten the stored path, so any folder in front of it is accepted.
            EXPECT_EQ(std::filesystem::path(platform::files::ToSlashes(picture)).filename(), row.picture);
            // With a folder given, the whole stored path must be that folder text followed
            // directly by the file name, so the folder must end with its separator, e.g.
            // RemoteImagesPath + "chb_5.gif".
            if (!imageFolder.empty()) {
                EXPECT_EQ(picture, imageFolder + row.picture);
            }
        }
        EXPECT_EQ(table.FieldByName("Top").AsInteger(), row.top);
        EXPECT_EQ(table.FieldByName("Left").AsInteger(), row.left);
        EXPECT_EQ(table.FieldByName("Height").AsInteger(), row.height);
        EXPECT_EQ(table.FieldByName("Width").AsInteger(), row.width);
        EXPECT_EQ(text("Hint"), row.hint);
        EXPECT_EQ(text("Channel"), row.channel);
        // Code and Color are null on every built-in row.
        EXPECT_TRUE(table.FieldByName("Code").IsNull());
        EXPECT_TRUE(table.FieldByName("Color").IsNull());
        // Only "Chan" rows carry font settings, read as text: Arial, size "8", style "0", colour
        // "000000"; every other row has all four empty.
        const bool chan = std::string(row.type) == "Chan";
        EXPECT_EQ(text("fontname"), chan ? "Arial" : "");
        EXPECT_EQ(text("fontsize"), chan ? "8" : "");
        EXPECT_EQ(text("Fontstyle"), chan ? "0" : "");
        EXPECT_EQ(text("FontColor"), chan ? "000000" : "");
        // A "Chbtn" row's Editor holds "Channel Editor", the Text of the Chan row in both tables.
        EXPECT_EQ(text("Editor"), std::string(row.type) == "Chbtn" ? "Channel Editor" : "");
        table.Next();
    }
}

// Each built-in remote's resource is exported to a .rml file named after the resource and loaded
// back; its columns must match RemoteItemFields in count, order and name before the rows are
// compared.
TEST(BuiltInRemoteTest, TheTwoBuiltInTablesHoldTheirRows) {
    RemoteProgramFolder program;
    for (const BuiltInRemote* remote : {&PluginBuiltInRemote(), &TunerBuiltInRemote()}) {
        const auto file = program / (std::string(remote->resourceName) + ".rml");
        ExportResource(std::string(remote->resourceName), "file", file.string());
        platform::data::Dataset table;
        table.LoadFromFile(file);
        ASSERT_EQ(table.FieldCount(), RemoteItemFields().size());
        for (std::size_t i = 0; i < table.FieldCount(); ++i)
            EXPECT_EQ(table.FieldDefAt(i).name, RemoteItemFields()[i].name);
        // The folder is "" because the exported resource's pictures are checked only by file name.
        if (remote == &PluginBuiltInRemote())
            ExpectRows(table, kPluginRows, "");
        else
            ExpectRows(table, kTunerRows, "");
        // The tables are written as the editor writes them.
        EXPECT_EQ(table.SaveToBytes({.declareUtf8 = true}), program.Read(file.filename().string()));
    }
}

// The remote is named before CreateFromBuiltIn because that call saves at once: the .rmc record
// and the .rml with the same stem exist right after it, and Modified() is false. The plugin layout
// gets MediumBlue.gif as background, an empty Plugin and TVTunerType "Plugin".
TEST(BuiltInRemoteTest, ANewPluginLayoutIsTheBuiltInTableWithItsPicturesSavedAtOnce) {
    RemoteProgramFolder program;
    RemoteLayoutDocument document(program.Paths());
    document.RenameRemote((program / "Remotes/Living room.rmc").string());
    document.CreateFromBuiltIn(PluginBuiltInRemote());

    EXPECT_FALSE(document.Modified());
    const RemoteRecord saved = ReadRemoteRecord(program / "Remotes/Living room.rmc");
    EXPECT_EQ(saved.Codefile, (program / "Remotes/Living room.rml").string());
    EXPECT_EQ(saved.Plugin, "");
    EXPECT_EQ(saved.Imagefile, program.Paths().RemoteImagesPath + "MediumBlue.gif");
    EXPECT_EQ(saved.TVTunerType, "Plugin");
    platform::data::Dataset table;
    table.LoadFromFile(program / "Remotes/Living room.rml");
    // Once saved, every picture path must point into RemoteImagesPath, unlike in the raw resource.
    ExpectRows(table, kPluginRows, program.Paths().RemoteImagesPath);

    // Only this layout's background is written; the tuner's black one is not.
    EXPECT_TRUE(std::filesystem::exists(program / "Remotes/images/MediumBlue.gif"));
    EXPECT_FALSE(std::filesystem::exists(program / "Remotes/images/MediumBlack.gif"));
    // Every key picture is written, not only those the plugin layout uses.
    for (const KeyPicture& picture : KeyPictures())
        EXPECT_TRUE(std::filesystem::exists(program / ("Remotes/images/" + std::string(picture.fileName))))
            << picture.fileName;
    // The written background starts with the GIF89a signature, so it holds picture data.
    EXPECT_EQ(program.Read("Remotes/images/MediumBlue.gif").substr(0, 6), "GIF89a");
}

// The tuner layout gets TVTunerType "TV Tuner Card" and MediumBlack.gif; its rows are checked in
// the in-memory cdsCodeData rather than in a reloaded file.
TEST(BuiltInRemoteTest, ANewTunerLayoutHasTheBlackBackgroundAndTheTunerType) {
    RemoteProgramFolder program;
    RemoteLayoutDocument document(program.Paths());
    document.RenameRemote((program / "Remotes/tv.rmc").string());
    document.CreateFromBuiltIn(TunerBuiltInRemote());
    const RemoteRecord saved = ReadRemoteRecord(program / "Remotes/tv.rmc");
    EXPECT_EQ(saved.TVTunerType, "TV Tuner Card");
    EXPECT_EQ(saved.Imagefile, program.Paths().RemoteImagesPath + "MediumBlack.gif");
    ExpectRows(document.cdsCodeData, kTunerRows, program.Paths().RemoteImagesPath);
}

// Existing files keep their content: chb_5.gif stays "mine", and MEDIUMBLUE.GIF, differing only in
// case, counts as the background already being there, so no MediumBlue.gif is added.
TEST(BuiltInRemoteTest, PicturesAlreadyThereAreNotWrittenAgain) {
    RemoteProgramFolder program;
    program.Write("Remotes/images/chb_5.gif", "mine");
    program.Write("Remotes/images/MEDIUMBLUE.GIF", "my background");
    ExportButtonImages(program.Paths().RemoteImagesPath);
    ExportRemoteBackground(PluginBuiltInRemote(), program.Paths().RemoteImagesPath);
    EXPECT_EQ(program.Read("Remotes/images/chb_5.gif"), "mine");
    EXPECT_EQ(program.Read("Remotes/images/MEDIUMBLUE.GIF"), "my background");
    EXPECT_FALSE(std::filesystem::exists(program / "Remotes/images/MediumBlue.gif"));
    // Pictures not yet present are still written in the same call.
    EXPECT_EQ(program.Read("Remotes/images/chb_6.gif").substr(0, 6), "GIF89a");
    EXPECT_EQ(program.Read("Remotes/images/change5.gif").substr(0, 6), "GIF89a");
    EXPECT_EQ(program.Read("Remotes/images/guide_5.gif").substr(0, 6), "GIF89a");
    // The default item picture is button.bmp, whose first two bytes are the bitmap "BM" signature.
    ExportDefaultItemPicture(program.Paths().RemoteImagesPath);
    EXPECT_EQ(program.Read("Remotes/images/button.bmp").substr(0, 2), "BM");
}

// The inner block saves a tuner layout with its first item deleted, leaving 19 items, and destroys
// that document before the second opens. CreateFromBuiltIn under the same name then keeps those 19
// items instead of the plugin's 23 rows, though the record's TVTunerType is rewritten to "Plugin".
TEST(BuiltInRemoteTest, ANewLayoutUnderAnExistingNameKeepsTheExistingItems) {
    RemoteProgramFolder program;
    {
        RemoteLayoutDocument first(program.Paths());
        first.RenameRemote((program / "Remotes/same.rmc").string());
        first.CreateFromBuiltIn(TunerBuiltInRemote());
        first.cdsCodeData.First();
        first.DeleteCurrentItem();
        first.SaveRemote();
    }
    RemoteLayoutDocument second(program.Paths());
    second.RenameRemote((program / "Remotes/same.rmc").string());
    second.CreateFromBuiltIn(PluginBuiltInRemote());
    EXPECT_EQ(second.cdsCodeData.RecordCount(), 19);
    EXPECT_EQ(ReadRemoteRecord(program / "Remotes/same.rmc").TVTunerType, "Plugin");
}

} // namespace
