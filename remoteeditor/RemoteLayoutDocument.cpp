/*
 * Holds one remote layout as a [MAIN] record (EditedRemote) plus an item table (cdsCodeData), with
 * a modified flag kept in step with the edits. LoadRemote reads both parts before swapping them
 * in, and SaveRemote writes the table and then the record. RenameRemote sets the new names, and
 * CreateFromBuiltIn then fills that layout from a built-in remote. Item edits work on the
 * dataset's current row: AddItem, LocateItem or StoreItemPosition select it, and the setters edit
 * and post it through PostCurrent, which marks the layout changed.
 */
#include "RemoteLayoutDocument.h"

#include "ResourceExport.h"

#include "files/PathNames.h"
#include "text/CaseFold.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

using platform::data::Dataset;

// With no rows every state stays false; otherwise rowControls is on and the rest follow the type.
// For example, "Button" enables settings, image and code but not editor, while "Chbtn" enables
// image and editor only.
ItemControlStates ItemControlStatesFor(bool hasRows, std::string_view type) {
    ItemControlStates states;
    if (!hasRows)
        return states;
    const RemoteItemType kind = RemoteItemTypeOf(type);
    states.rowControls = true;
    states.settings = kind == RemoteItemType::Label || kind == RemoteItemType::Button ||
                      kind == RemoteItemType::Chan;
    states.image = kind == RemoteItemType::Image || kind == RemoteItemType::Button ||
                   kind == RemoteItemType::Chbtn;
    states.editor = kind == RemoteItemType::Chbtn;
    states.code = kind == RemoteItemType::Image || kind == RemoteItemType::Button;
    return states;
}

// Starts with an empty table that has the standard item fields, so the item methods have a table
// before any layout is opened; RemoteFileName stays empty, so IsOpen is false.
RemoteLayoutDocument::RemoteLayoutDocument(ProgramPaths paths) : FPaths(std::move(paths)) {
    CreateEmptyTable();
}

void RemoteLayoutDocument::CreateEmptyTable() { cdsCodeData.CreateDataSet(RemoteItemFields()); }

void RemoteLayoutDocument::LoadRemote(const std::string& remoteFile) {
    // Read whole before anything changes: a layout that cannot be read leaves the open one
    // open, so that a save cannot write its items under the other layout's names.
    RemoteRecord record = ReadRemoteRecord(remoteFile);
    // The new table is built in a local dataset, and the members are assigned only after the ID
    // check passes. A throw from reading or from the check therefore leaves the previous layout,
    // its names and its modified flag as they were.
    Dataset items;
    // A missing item table is not an error: it becomes an empty table with the standard fields.
    if (platform::files::ExistsNoCase(record.Codefile))
        items.LoadFromFile(platform::files::ResolveNoCase(record.Codefile));
    else
        items.CreateDataSet(RemoteItemFields());
    // Items are found and numbered by their ID.
    if (!items.FieldIndex("ID"))
        throw std::runtime_error(record.Codefile + ": the column ID is missing");
    items.First();
    RemoteFileName = remoteFile;
    EditedRemote = std::move(record);
    CodeFileName = EditedRemote.Codefile;
    cdsCodeData = std::move(items);
    FModified = false;
}

// The table is written first; if that throws, the layout file is not written and FModified stays
// set.
void RemoteLayoutDocument::SaveRemote() {
    SaveItemTable(cdsCodeData, CodeFileName);
    WriteRemoteRecord(RemoteFileName, EditedRemote);
    FModified = false;
}

// Only the two names change; EditedRemote still names the old Codefile until InitRemoteRecord sets
// it, as CreateFromBuiltIn does right after this.
void RemoteLayoutDocument::RenameRemote(const std::string& remoteFile) {
    RemoteFileName = remoteFile;
    CodeFileName = DefaultCodeFile(remoteFile).string();
    FModified = false;
}

// Order matters here. The table is exported to CodeFileName, and InitRemoteRecord records that
// name with the background. LoadTemplateItems then reads the exported table and re-points its
// pictures, and SaveRemote writes both files.
void RemoteLayoutDocument::CreateFromBuiltIn(const BuiltInRemote& remote) {
    std::filesystem::create_directories(FPaths.RemoteImagesPath);
    ExportResource(std::string(remote.resourceName), "file", CodeFileName);
    ExportRemoteBackground(remote, FPaths.RemoteImagesPath);
    ExportButtonImages(FPaths.RemoteImagesPath);
    // The background path is joined by plain concatenation, so any separator comes from
    // RemoteImagesPath itself.
    InitRemoteRecord(FPaths.RemoteImagesPath + std::string(remote.backgroundFile));
    EditedRemote.TVTunerType = std::string(remote.remoteType);
    LoadTemplateItems();
    SaveRemote();
}

void RemoteLayoutDocument::InitRemoteRecord(const std::string& imageFile) {
    // Resetting the whole record clears Plugin and every other key left from a previous layout;
    // the type starts as kPluginRemote, so IsPluginRemote is true until a caller changes it.
    EditedRemote = RemoteRecord{};
    EditedRemote.Codefile = CodeFileName;
    EditedRemote.Imagefile = imageFile;
    EditedRemote.TVTunerType = std::string(kPluginRemote);
}

void RemoteLayoutDocument::LoadTemplateItems() {
    // A missing table file leaves the current dataset untouched.
    if (!platform::files::ExistsNoCase(CodeFileName))
        return;
    cdsCodeData.Close();
    cdsCodeData.LoadFromFile(platform::files::ResolveNoCase(CodeFileName));
    // Each Image or Chbtn row keeps only its file name: a stored "pics/Power.bmp" becomes
    // RemoteImagesPath + "Power.bmp". Other rows are not edited.
    for (cdsCodeData.First(); !cdsCodeData.Eof(); cdsCodeData.Next()) {
        const RemoteItemType kind = RemoteItemTypeOf(cdsCodeData.FieldByName("type").AsString());
        if (kind != RemoteItemType::Image && kind != RemoteItemType::Chbtn)
            continue;
        // The built-in tables name their pictures in a folder of no meaning.
        const std::string stored = platform::files::ToSlashes(cdsCodeData.FieldByName("ImageFile").AsString());
        const std::string fileName = std::filesystem::path(stored).filename().string();
        cdsCodeData.Edit();
        cdsCodeData.FieldByName("ImageFile").SetString(FPaths.RemoteImagesPath + fileName);
        cdsCodeData.Post();
    }
    // The loop leaves the cursor past the end, so it is put back on the first row.
    cdsCodeData.First();
}

// Scans every row and skips null IDs. For example, IDs 3, 7 and null give 8, and an empty table
// gives 1. std::stoi throws on an ID that is not numeric text.
int RemoteLayoutDocument::NextItemID() {
    int highest = 0;
    const auto id = *cdsCodeData.FieldIndex("ID");
    for (const auto& row : cdsCodeData.Rows())
        if (!row.IsNull(id))
            highest = std::max(highest, std::stoi(row.AsString(id)));
    return highest + 1;
}

int RemoteLayoutDocument::AddItem(NewRemoteItem kind) {
    struct NewItem {
        const char* text;
        const char* type;
        int top, left, height, width;
    };
    // kItems is indexed by the enum's value, so its rows must follow NewRemoteItem's order: Label,
    // Button, Image, ChannelEditor, ChannelChanger.
    static constexpr NewItem kItems[] = {
        {"New Label", "Label", 10, 10, 20, 60},
        {"New Button", "Button", 15, 10, 20, 60},
        {"New Image", "Image", 10, 10, 20, 60},
        {"Channel Editor", "Chan", 10, 10, 15, 40},
        {"Channel Changer", "Chbtn", 10, 10, 15, 40},
    };
    const NewItem& item = kItems[static_cast<int>(kind)];
    const int id = NextItemID();
    cdsCodeData.Append();
    cdsCodeData.FieldByName("ID").SetInteger(id);
    cdsCodeData.FieldByName("Text").SetString(item.text);
    cdsCodeData.FieldByName("type").SetString(item.type);
    cdsCodeData.FieldByName("Top").SetInteger(item.top);
    cdsCodeData.FieldByName("Left").SetInteger(item.left);
    cdsCodeData.FieldByName("Height").SetInteger(item.height);
    cdsCodeData.FieldByName("Width").SetInteger(item.width);
    // After the post the new row stays current, so the Image case below writes ImageFile on that
    // same row with a second post.
    PostCurrent();
    // Only a new Image gets a default picture, which is exported into the images folder first.
    if (kind == NewRemoteItem::Image) {
        std::filesystem::create_directories(FPaths.RemoteImagesPath);
        ExportDefaultItemPicture(FPaths.RemoteImagesPath);
        SetItemString("ImageFile", FPaths.RemoteImagesPath + std::string(kDefaultItemPicture));
    }
    return id;
}

void RemoteLayoutDocument::DeleteCurrentItem() {
    // Does nothing on an empty table; which row is current afterwards is up to the dataset.
    if (cdsCodeData.IsEmpty())
        return;
    cdsCodeData.Delete();
    FModified = true;
}

bool RemoteLayoutDocument::LocateItem(int id) {
    // The match is on the ID's text, so item 12 is looked up as "12".
    return cdsCodeData.Locate("ID", std::to_string(id));
}

bool RemoteLayoutDocument::StoreItemPosition(int id, int top, int left) {
    // On success the moved item is left as the current row.
    if (!LocateItem(id))
        return false;
    cdsCodeData.Edit();
    cdsCodeData.FieldByName("Top").SetInteger(top);
    cdsCodeData.FieldByName("Left").SetInteger(left);
    PostCurrent();
    return true;
}

// Does nothing on an empty table; otherwise it writes whichever row LocateItem, AddItem or
// navigation last left current.
void RemoteLayoutDocument::SetItemString(std::string_view field, std::string_view value) {
    if (cdsCodeData.IsEmpty())
        return;
    cdsCodeData.Edit();
    cdsCodeData.FieldByName(field).SetString(value);
    PostCurrent();
}

void RemoteLayoutDocument::SetItemInteger(std::string_view field, int value) {
    if (cdsCodeData.IsEmpty())
        return;
    cdsCodeData.Edit();
    cdsCodeData.FieldByName(field).SetInteger(value);
    PostCurrent();
}

void RemoteLayoutDocument::SetItemImage(const std::string& chosenFile) {
    // The chosen file is converted by StoredPath relative to AppPath before it lands in the
    // current row's ImageFile; PicturePath does the reverse when the picture is opened.
    SetItemString("ImageFile", StoredPath(chosenFile));
}

// The layout setters change EditedRemote only in memory and mark the layout changed; nothing
// reaches disk until SaveRemote.
void RemoteLayoutDocument::SetBackground(const std::string& text) {
    EditedRemote.Imagefile = text;
    FModified = true;
}

void RemoteLayoutDocument::SetRemoteType(const std::string& text) {
    EditedRemote.TVTunerType = text;
    FModified = true;
}

void RemoteLayoutDocument::SetPlugin(const std::string& plugin) {
    EditedRemote.Plugin = plugin;
    FModified = true;
}

bool RemoteLayoutDocument::IsPluginRemote() const {
    // The comparison ignores case, so any spelling of kPluginRemote's letters counts.
    return platform::text::EqualsIgnoreCase(EditedRemote.TVTunerType, kPluginRemote);
}

std::string RemoteLayoutDocument::PicturePath(std::string_view stored) const {
    return ResolveLayoutPath(FPaths.AppPath, stored);
}

std::string RemoteLayoutDocument::StoredPath(const std::string& chosenFile) const {
    return StoredLayoutPath(FPaths.AppPath, chosenFile);
}

std::string RemoteLayoutDocument::ItemString(std::string_view field) {
    if (cdsCodeData.IsEmpty())
        return {};
    return cdsCodeData.FieldByName(field).AsString();
}

// nullopt tells "no row" apart from any real ID.
std::optional<int> RemoteLayoutDocument::CurrentItemID() {
    if (cdsCodeData.IsEmpty())
        return std::nullopt;
    return cdsCodeData.FieldByName("ID").AsInteger();
}

// Every row post made by this class goes through here, so each table change sets the modified
// flag.
void RemoteLayoutDocument::PostCurrent() {
    cdsCodeData.Post();
    FModified = true;
}
