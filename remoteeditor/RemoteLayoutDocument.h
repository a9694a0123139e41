#pragma once
// The open remote-control layout of the editor, without its window: the layout file and its
// item table, the [MAIN] values, the changed flag, and the edits the window's commands make.

#include "AppPaths.h"
#include "RemoteLayout.h"
#include "RemotePictures.h"

#include "data/Dataset.h"

#include <optional>
#include <string>
#include <string_view>

// The items the "Add Item" menu adds.
enum class NewRemoteItem { Label, Button, Image, ChannelEditor, ChannelChanger };

// Which property controls a row of the item table enables.
struct ItemControlStates {
    bool rowControls = false; // Delete Item, bounds, Text, Channel, Hint, Code box, browse buttons
    bool settings = false;    // the "Settings" button (colour and font)
    bool image = false;       // the Image box, its label and browse button
    bool editor = false;      // the Editor box and its label
    bool code = false;        // the Code memo, its label, "Test Code" and "Learn Code"
};
ItemControlStates ItemControlStatesFor(bool hasRows, std::string_view type);

class RemoteLayoutDocument {
public:
    explicit RemoteLayoutDocument(ProgramPaths paths);

    const ProgramPaths& Paths() const noexcept { return FPaths; }

    std::string RemoteFileName; // the ".RMC"; empty until a layout is opened or created
    std::string CodeFileName;   // its ".rml" item table
    RemoteRecord EditedRemote;
    platform::data::Dataset cdsCodeData;

    bool Modified() const noexcept { return FModified; }
    void SetModified(bool modified) noexcept { FModified = modified; }
    bool IsOpen() const noexcept { return !RemoteFileName.empty(); }

    // Reads the layout file and its item table (an empty table when it is missing).
    void LoadRemote(const std::string& remoteFile);
    // Writes the item table, then the four [MAIN] keys; clears Modified.
    void SaveRemote();
    // A new name for the layout: the item table goes beside it. Nothing is written.
    void RenameRemote(const std::string& remoteFile);

    // After RenameRemote: writes the built-in item table (unless the file exists), the
    // background and key pictures that are missing, sets [MAIN] for the new layout, re-points
    // the pictures into Remotes/images/ and saves.
    void CreateFromBuiltIn(const BuiltInRemote& remote);
    // Sets EditedRemote for a new layout with the background picture `imageFile`.
    void InitRemoteRecord(const std::string& imageFile);
    // Reloads the item table from CodeFileName (when it exists) and points the pictures of
    // "Image" and "Chbtn" rows into Remotes/images/ by file name.
    void LoadTemplateItems();

    // One above the highest ID, 1 in an empty table.
    int NextItemID();
    // Appends and posts a new item, which becomes the current row; returns its ID.
    int AddItem(NewRemoteItem kind);
    // Deletes the current row.
    void DeleteCurrentItem();
    // Moves the cursor to the item `id`; false when there is none.
    bool LocateItem(int id);
    // The end of a drag: stores the item's new position; false when there is no such item.
    bool StoreItemPosition(int id, int top, int left);

    // Edits of the current row, each posted (which marks the layout changed).
    void SetItemString(std::string_view field, std::string_view value);
    void SetItemInteger(std::string_view field, int value);
    // A chosen picture, stored below the program folder as "..\" + the rest.
    void SetItemImage(const std::string& chosenFile);

    // The layout settings.
    void SetBackground(const std::string& text);
    void SetRemoteType(const std::string& text);
    void SetPlugin(const std::string& plugin);
    bool IsPluginRemote() const;

    // A stored picture path as a file to open.
    std::string PicturePath(std::string_view stored) const;
    // A chosen file as the layout stores it.
    std::string StoredPath(const std::string& chosenFile) const;

    // The current row's fields as text ("" without a row).
    std::string ItemString(std::string_view field);
    std::optional<int> CurrentItemID();

private:
    void CreateEmptyTable();
    void PostCurrent();

    ProgramPaths FPaths;
    bool FModified = false;
};
