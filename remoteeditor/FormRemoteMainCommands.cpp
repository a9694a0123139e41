// The window's commands: layouts opened, created and saved; items added, moved, edited and
// deleted; plug-ins, colours and fonts; skins, help and About.
#include "FormRemoteMain.h"

#include "AboutBox.h"
#include "ColorPickerDialog.h"
#include "HtmlColor.h"
#include "SkinMenu.h"

#include "desktop/EventGuard.h"
#include "desktop/HelpPages.h"
#include "files/PathNames.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

using platform::desktop::Button;
using platform::desktop::FileRequest;
using platform::desktop::MessageKind;
using platform::desktop::MessageRequest;

namespace {

// Each filter is caption and patterns in pairs separated by bars; the picture filter offers every
// picture kind first, then one entry per kind.
constexpr const char* kRemoteFilter = "Remote Control File (*.RMC)|*.RMC";
constexpr const char* kPictureFilter =
    "All pictures (*.gif;*.bmp;*.png;*.jpg;*.jpeg;*.ico)|*.gif;*.bmp;*.png;*.jpg;*.jpeg;*.ico|"
    "GIF (*.gif)|*.gif|Bitmaps (*.bmp)|*.bmp|PNG (*.png)|*.png|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|"
    "Icons (*.ico)|*.ico";

} // namespace

// The window stays empty when its construction does not complete inside RunGuarded, so the caller
// gets nothing rather than a half-built window.
std::unique_ptr<TFormRemoteMain> CreateRemoteEditorWindow(platform::desktop::Prompts& prompts,
                                                          const ProgramPaths& paths) {
    std::unique_ptr<TFormRemoteMain> window;
    platform::desktop::RunGuarded(prompts, [&] { window = std::make_unique<TFormRemoteMain>(prompts, paths); });
    return window;
}

// The skin setting is loaded first because FillSkinMenu checks the menu item of FSkin.SkinFile();
// each click runs through Guarded like the other handlers.
void TFormRemoteMain::FormCreate() {
    LoadSkinSetting(FSkin, FPaths);
    // The two menus are filled apart: each checks its own item.
    for (QMenu* skins : {miSkins, pmSkins})
        FillSkinMenu(*skins, FPaths.SkinsPath, FSkin.SkinFile(),
                     [this](QAction* item) { Guarded([=, this] { SkinMenuClick(item); }); });
    LoadPlugins();
}

void TFormRemoteMain::SkinMenuClick(QAction* item) { PopupMenuItemsClick(*item, FSkin, FPaths); }

// The editor's own page: the user manager's topic, which the editor once opened, says nothing
// about remote controls.
void TFormRemoteMain::FormHelp() {
    platform::desktop::HelpPages(FPaths.AppPath + "help").ShowTopic("remoteeditor");
}

void TFormRemoteMain::miAboutClick() { ShowAboutBox(this); }

// FFilling is raised while the combo box is refilled, so that the refill counts as the program's
// own change. PluginFiles keeps the same order as FPlugins and the combo box, so one index serves
// all three. Index -1 leaves no plug-in selected.
void TFormRemoteMain::LoadPlugins() {
    FPlugins = LoadRemotePlugins(FPaths.PluginsPath);
    FFilling = true;
    cbPlugins->clear();
    PluginFiles.clear();
    for (const TRemPlugin& plugin : FPlugins) {
        cbPlugins->addItem(QString::fromStdString(plugin.Name));
        PluginFiles.push_back(plugin.CfgFile);
    }
    cbPlugins->setCurrentIndex(-1);
    FFilling = false;
}

// Index -1 (nothing selected) and any index past FPlugins both give nullptr.
const TRemPlugin* TFormRemoteMain::SelectedPlugin() const {
    const int index = cbPlugins->currentIndex();
    return index >= 0 && index < int(FPlugins.size()) ? &FPlugins[index] : nullptr;
}

// None means there was nothing to ask: no layout open, or no change. Yes saves before returning;
// callers stop only on Cancel, so No goes on without saving.
Button TFormRemoteMain::AskSaveChanges() {
    if (!FDocument.Modified() || !FDocument.IsOpen())
        return Button::None;
    MessageRequest request;
    request.text = "Save changes?";
    request.kind = MessageKind::Information;
    request.buttons = Button::Yes | Button::No | Button::Cancel;
    const Button answer = FPrompts.Message(request);
    if (answer == Button::Yes)
        FDocument.SaveRemote();
    return answer;
}

// Only the file name is shown: "remotes/TV.rmc" gives "Remote Control Editor - TV.rmc".
void TFormRemoteMain::SetCaption() {
    setWindowTitle(QStringLiteral("Remote Control Editor - ") +
                   QString::fromStdString(std::filesystem::path(FDocument.RemoteFileName).filename().string()));
}

// LabelControls holds pointers to some of the same controls, so it is only cleared, never deleted
// from.
void TFormRemoteMain::FreeItemControls() {
    for (auto& [id, control] : ItemControls)
        delete control;
    ItemControls.clear();
    LabelControls.clear();
}

// dbEditor is emptied before the controls are rebuilt because CreateItemControl adds each channel
// item's text to it. The modified flag is cleared last: LoadRemote ends in ShowItemFields, which
// can call dbTextChange and mark the layout modified.
void TFormRemoteMain::actOpenRemoteExecute() {
    if (AskSaveChanges() == Button::Cancel)
        return;
    FileRequest request;
    request.title = "Open Remote";
    request.folder = FPaths.RemotesPath;
    request.filter = kRemoteFilter;
    const auto chosen = FPrompts.OpenFiles(request);
    if (chosen.empty())
        return;
    FDocument.LoadRemote(chosen.front());
    dbEditor->clear();
    FreeItemControls();
    LoadRemote();
    EnableEditor();
    DBGrid1->setFocus();
    FDocument.SetModified(false);
}

// The settings boxes are filled under FFilling. findText with MatchFixedString matches
// case-insensitively, and an unknown type gives -1, which clears the box.
void TFormRemoteMain::LoadRemote() {
    FFilling = true;
    const RemoteRecord& remote = FDocument.EditedRemote;
    cbRemoteType->setCurrentIndex(cbRemoteType->findText(QString::fromStdString(remote.TVTunerType),
                                                         Qt::MatchFixedString));
    const auto plugin = FindLayoutPlugin(FPlugins, remote.Plugin);
    cbPlugins->setCurrentIndex(plugin ? int(*plugin) : -1);
    eBGImage->setText(QString::fromStdString(remote.Imagefile));
    FFilling = false;
    UpdatePluginButtons();
    LoadBackground();
    RefreshGrid();
    // Walking the rows moves the current record, so it goes back to the first row and the grid is
    // refreshed again to show that row as current.
    auto& items = FDocument.cdsCodeData;
    for (items.First(); !items.Eof(); items.Next())
        CreateItemControl();
    items.First();
    RefreshGrid();
    cdsCodeDataAfterScroll();
    SetCaption();
    UpdateRemoteType();
}

// A name without an extension gets ".rmc": "MyTV" becomes "MyTV.rmc", while "MyTV.txt" is kept.
// The item controls are freed here; NewRemote rebuilds them through LoadRemote.
bool TFormRemoteMain::SaveRemoteAs() {
    if (AskSaveChanges() == Button::Cancel)
        return false;
    FileRequest request;
    request.title = "Save Remote";
    request.folder = FPaths.RemotesPath;
    request.filter = kRemoteFilter;
    auto chosen = FPrompts.SaveFile(request);
    if (!chosen)
        return false;
    if (std::filesystem::path(*chosen).extension().empty())
        *chosen += ".rmc";
    FDocument.RenameRemote(*chosen);
    SetCaption();
    FreeItemControls();
    EnableEditor();
    FDocument.SetModified(false);
    return true;
}

// The remotes folder is made first so the save dialog can open there; if the user cancels the
// save, no layout is created.
void TFormRemoteMain::NewRemote(const BuiltInRemote& remote) {
    std::filesystem::create_directories(FPaths.RemotesPath);
    if (!SaveRemoteAs())
        return;
    FDocument.CreateFromBuiltIn(remote);
    // The new layout is shown as an opened one would be, unchanged.
    LoadRemote();
    if (FDocument.IsPluginRemote())
        BringLabelsToFront();
    // Cleared after LoadRemote, whose field display can mark the layout modified.
    FDocument.SetModified(false);
}

void TFormRemoteMain::actSaveExecute() { FDocument.SaveRemote(); }

// Only ever enables: once a layout is open these stay usable.
void TFormRemoteMain::EnableEditor() {
    for (QAction* action : {actSave, actAddItem, actDeleteItem})
        action->setEnabled(true);
    for (QWidget* control : std::initializer_list<QWidget*>{gbRemoteType, lRemoteType, cbRemoteType, lBGImage,
                                                            eBGImage, lPlugins, cbPlugins, dbseTop, dbseLeft,
                                                            dbseHeight, dbseWidth})
        control->setEnabled(true);
}

// Of the table's columns the grid shows only "type" and "Text". RecNo counts from 1 and the
// model's rows from 0: record 3 is row 2, and record 0 means there is no current row.
void TFormRemoteMain::RefreshGrid() {
    FFilling = true;
    FModel->Reload();
    for (int column = 0; column < FModel->columnCount(); ++column) {
        const std::string name = FDocument.cdsCodeData.FieldDefAt(column).name;
        DBGrid1->setColumnHidden(column, name != "type" && name != "Text");
    }
    // "type" before "Text".
    const auto typeColumn = FModel->ColumnOf("type");
    const auto textColumn = FModel->ColumnOf("Text");
    auto* header = DBGrid1->horizontalHeader();
    if (typeColumn && textColumn && header->visualIndex(*typeColumn) > header->visualIndex(*textColumn))
        header->moveSection(header->visualIndex(*typeColumn), header->visualIndex(*textColumn));
    const int recNo = FDocument.cdsCodeData.RecNo();
    if (recNo > 0 && textColumn) {
        const QModelIndex current = FModel->index(recNo - 1, *textColumn);
        DBGrid1->setCurrentIndex(current);
        // The rows were just shown again, and the list scrolls by their old layout until it is
        // redone: it is redone first, so that the current row comes into view whole.
        DBGrid1->doItemsLayout();
        DBGrid1->scrollTo(current);
    }
    FFilling = false;
}

void TFormRemoteMain::cdsCodeDataAfterScroll() {
    UpdateItemControls();
    ShowItemFields();
}

// The Text and Hint values are kept from before so that a change of row can be told apart. Empty
// numbers show as 0.
void TFormRemoteMain::ShowItemFields() {
    const QString textBefore = dbText->text();
    const QString hintBefore = dbHint->text();
    FFilling = true;
    auto text = [this](const char* field) { return QString::fromStdString(FDocument.ItemString(field)); };
    auto number = [this](const char* field) {
        const std::string value = FDocument.ItemString(field);
        return value.empty() ? 0 : std::stoi(value);
    };
    dbType->setText(text("type"));
    dbText->setText(text("Text"));
    dbChannel->setText(text("Channel"));
    dbHint->setText(text("Hint"));
    dbEditor->setCurrentText(text("Editor"));
    dbImage->setText(text("ImageFile"));
    dbCode->setPlainText(text("Code"));
    dbseTop->setValue(number("Top"));
    dbseLeft->setValue(number("Left"));
    dbseHeight->setValue(number("Height"));
    dbseWidth->setValue(number("Width"));
    // FFilling is lowered before dbTextChange so that it runs as for typing: it applies the text
    // to the control and marks the layout modified.
    FFilling = false;
    // The Text and Hint boxes report a change when they come to show a row whose text or hint
    // differs, as they do for typing.
    if (dbText->text() != textBefore || dbHint->text() != hintBefore)
        dbTextChange();
}

void TFormRemoteMain::UpdateItemControls() {
    const bool hasRows = !FDocument.cdsCodeData.IsEmpty();
    const ItemControlStates states = ItemControlStatesFor(hasRows, FDocument.ItemString("type"));
    actDeleteItem->setEnabled(hasRows);
    for (QWidget* control : std::initializer_list<QWidget*>{
             bbSelectImage, dbseTop, dbseLeft, dbseHeight, dbseWidth, dbText, dbImage, dbCode, bbBGImage,
             dbChannel, dbHint, dbEditor, lType, lText, lTop, lLeft, lHeight, lWidth, lChannel, lHint, lEditor})
        control->setEnabled(states.rowControls);
    bbSettings->setEnabled(states.settings);
    for (QWidget* control : std::initializer_list<QWidget*>{lImage, dbImage, bbSelectImage})
        control->setEnabled(states.image);
    for (QWidget* control : std::initializer_list<QWidget*>{lEditor, dbEditor})
        control->setEnabled(states.editor);
    for (QWidget* control : std::initializer_list<QWidget*>{lCode, dbCode, bbTestcode, bbLearnCode})
        control->setEnabled(states.code);
}

void TFormRemoteMain::UpdatePluginButtons() {
    const bool selected = SelectedPlugin() != nullptr;
    for (QWidget* control : std::initializer_list<QWidget*>{bbTestcode, bbLearnCode, bbConfigurePlugin})
        control->setEnabled(selected);
}

// The plug-in boxes show only while the remote type's text is exactly "Plugin".
void TFormRemoteMain::UpdateRemoteType() {
    const bool plugin = cbRemoteType->currentText() == QStringLiteral("Plugin");
    for (QWidget* control : std::initializer_list<QWidget*>{dbCode, lCode, bbTestcode, bbLearnCode, gbPlugin})
        control->setVisible(plugin);
}

// The control is built from the current row. Null fields fall back to 0, except Fontstyle, which
// falls back to -1.
QWidget* TFormRemoteMain::CreateItemControl() {
    auto& items = FDocument.cdsCodeData;
    auto text = [&](const char* field) { return items.FieldByName(field).AsString(); };
    auto number = [&](const char* field, int none) {
        return items.FieldByName(field).IsNull() ? none : items.FieldByName(field).AsInteger();
    };
    RemoteItemView item;
    item.id = number("ID", 0);
    item.type = text("type");
    item.text = text("Text");
    item.picture = FDocument.PicturePath(text("ImageFile"));
    item.top = number("Top", 0);
    item.left = number("Left", 0);
    item.height = number("Height", 0);
    item.width = number("Width", 0);
    item.fontName = text("fontname");
    item.fontSize = number("fontsize", 0);
    item.fontStyle = number("Fontstyle", -1);
    item.fontColor = text("FontColor");
    item.color = text("Color");
    QWidget* control = Canvas->CreateItemControl(item);
    // The canvas may make no control for the row; then nothing is recorded.
    if (control == nullptr)
        return nullptr;
    // A control already held for this ID is replaced: it leaves LabelControls too before it is
    // deleted, so neither container keeps a dangling pointer.
    if (auto* old = FindItemControl(item.id)) {
        std::erase(LabelControls, old);
        delete old;
    }
    ItemControls[item.id] = control;
    const RemoteItemType kind = RemoteItemTypeOf(item.type);
    if (kind == RemoteItemType::Label)
        LabelControls.push_back(static_cast<QLabel*>(control));
    // Each channel item's text becomes a choice in the Editor box.
    if (kind == RemoteItemType::Chan)
        dbEditor->addItem(QString::fromStdString(item.text));
    return control;
}

QWidget* TFormRemoteMain::FindItemControl(int id) const {
    const auto found = ItemControls.find(id);
    return found != ItemControls.end() ? found->second : nullptr;
}

// nullptr when there is no current item or it has no control.
QWidget* TFormRemoteMain::CurrentItemControl() {
    const auto id = FDocument.CurrentItemID();
    return id ? FindItemControl(*id) : nullptr;
}

void TFormRemoteMain::BringLabelsToFront() {
    for (QLabel* label : LabelControls) {
        label->raise();
        label->update();
    }
}

// An empty background box leaves the canvas's background as it is.
void TFormRemoteMain::LoadBackground() {
    const std::string text = eBGImage->text().toStdString();
    if (!text.empty())
        Canvas->LoadBackground(FDocument.PicturePath(text));
}

// The grid and property boxes are refreshed before the control is made, and CreateItemControl
// reads whatever row is current after the document adds the item.
void TFormRemoteMain::AddItem(NewRemoteItem kind) {
    if (!FDocument.IsOpen())
        return;
    FDocument.AddItem(kind);
    RefreshGrid();
    cdsCodeDataAfterScroll();
    if (kind == NewRemoteItem::Label || kind == NewRemoteItem::Button)
        dbText->setFocus();
    else if (kind == NewRemoteItem::Image)
        dbImage->setFocus();
    CreateItemControl();
}

// Both No and Cancel keep the item. The control is found and removed before the row is deleted,
// because its ID is read from the current row.
void TFormRemoteMain::actDeleteItemExecute() {
    if (FDocument.cdsCodeData.IsEmpty())
        return;
    if (!platform::desktop::AskYes(FPrompts, "Are you sure you want to delete the selected it?",
                                   Button::Yes | Button::No | Button::Cancel))
        return;
    if (const auto id = FDocument.CurrentItemID()) {
        if (QWidget* control = FindItemControl(*id)) {
            std::erase(LabelControls, control);
            ItemControls.erase(*id);
            delete control;
        }
    }
    FDocument.DeleteCurrentItem();
    RefreshGrid();
    cdsCodeDataAfterScroll();
}

// The control's y is stored as Top and x as Left; the grid and boxes refresh only when the
// document reports the position stored.
void TFormRemoteMain::ControlEndDock(QWidget& control) {
    if (FDocument.StoreItemPosition(ItemTag(control), control.y(), control.x())) {
        RefreshGrid();
        cdsCodeDataAfterScroll();
    }
}

// Locating the item makes its row current, so the menu's colour and font commands act on the
// clicked control; the menu shows even when no row matches.
void TFormRemoteMain::GenContextPopup(QWidget& control, const QPoint& globalAt) {
    if (FDocument.LocateItem(ItemTag(control))) {
        RefreshGrid();
        cdsCodeDataAfterScroll();
    }
    pmItem->popup(globalAt);
}

QString TFormRemoteMain::CurrentItemText() const { return dbText->text(); }

// The model's row is RecNo − 1, as in RefreshGrid.
void TFormRemoteMain::StoreItemString(const char* field, const std::string& value) {
    FDocument.SetItemString(field, value);
    FModel->RowChanged(FDocument.cdsCodeData.RecNo() - 1);
}

// Buttons take the text as it is, and labels are resized to fit it. A QLabel of any other kind
// shows a picture and keeps it.
void TFormRemoteMain::ApplyItemText() {
    QWidget* control = CurrentItemControl();
    if (auto* button = qobject_cast<QPushButton*>(control))
        button->setText(CurrentItemText());
    else if (auto* label = qobject_cast<QLabel*>(control); label && ItemKind(*label) == RemoteItemType::Label) {
        label->setText(CurrentItemText());
        label->adjustSize();
    }
}

void TFormRemoteMain::dbTextKeyDown() { FDocument.SetModified(true); }

void TFormRemoteMain::dbTextChange() {
    ApplyItemText();
    FDocument.SetModified(true);
}

// Geometry is built from the boxes as left, top, width and height; the text is applied again
// afterwards so a label can resize itself to fit it.
void TFormRemoteMain::ApplyItemBounds() {
    if (QWidget* control = CurrentItemControl()) {
        control->setGeometry(dbseLeft->value(), dbseTop->value(), dbseWidth->value(), dbseHeight->value());
        ApplyItemText();
    }
}

void TFormRemoteMain::dbseTopTopClick() {
    ApplyItemBounds();
    FDocument.SetModified(true);
}

// Both picture buttons start the dialog from the item's picture.
std::optional<std::string> TFormRemoteMain::AskPicture() {
    FileRequest request;
    request.title = "Open Picture";
    request.fileName = FDocument.PicturePath(dbImage->text().toStdString());
    request.filter = kPictureFilter;
    const auto chosen = FPrompts.OpenFiles(request);
    if (chosen.empty())
        return std::nullopt;
    return chosen.front();
}

// The box shows the value the document stored, not the chosen path. Only a picture label, a QLabel
// whose kind is not Label, takes the pixmap and its size; a file that loads as a null pixmap
// leaves the control unchanged.
void TFormRemoteMain::bbSelectImageClick() {
    const auto chosen = AskPicture();
    if (!chosen)
        return;
    FDocument.SetItemImage(*chosen);
    FFilling = true;
    dbImage->setText(QString::fromStdString(FDocument.ItemString("ImageFile")));
    FFilling = false;
    auto* picture = qobject_cast<QLabel*>(CurrentItemControl());
    if (picture != nullptr && ItemKind(*picture) != RemoteItemType::Label) {
        const QPixmap pixmap(QString::fromStdString(*chosen));
        if (!pixmap.isNull()) {
            picture->setPixmap(pixmap);
            picture->resize(pixmap.size());
        }
    }
}

// The box takes the document's stored form of the chosen path.
void TFormRemoteMain::bbBGImageClick() {
    if (const auto chosen = AskPicture())
        eBGImage->setText(QString::fromStdString(FDocument.StoredPath(*chosen)));
}

void TFormRemoteMain::eBGImageChange() {
    FDocument.SetBackground(eBGImage->text().toStdString());
    LoadBackground();
}

void TFormRemoteMain::cbRemoteTypeChange() {
    FDocument.SetRemoteType(cbRemoteType->currentText().toStdString());
    UpdateRemoteType();
}

void TFormRemoteMain::cbPluginsChange() {
    const TRemPlugin* plugin = SelectedPlugin();
    FDocument.SetPlugin(plugin != nullptr ? plugin->Plugin : std::string());
    UpdatePluginButtons();
}

void TFormRemoteMain::bbTestcodeClick() {
    if (const TRemPlugin* plugin = SelectedPlugin())
        FPluginCommands.TestCode(*plugin, FDocument.ItemString("Code"));
}

// The learned code is stored in the row first, and the box then shows the stored value under
// FFilling. Events are processed after the plug-in call and after the box is updated.
void TFormRemoteMain::bbLearnCodeClick() {
    const TRemPlugin* plugin = SelectedPlugin();
    if (plugin == nullptr)
        return;
    const auto code = FPluginCommands.LearnCode(*plugin);
    QApplication::processEvents();
    if (!code)
        return;
    FDocument.SetItemString("Code", *code);
    FFilling = true;
    dbCode->setPlainText(QString::fromStdString(FDocument.ItemString("Code")));
    FFilling = false;
    QApplication::processEvents();
}

void TFormRemoteMain::bbConfigurePluginClick() {
    if (const TRemPlugin* plugin = SelectedPlugin())
        FPluginCommands.Configure(*plugin);
}

// Colours and fonts apply only to labels, channel items and buttons; other kinds give nullptr, as
// does no current item.
QWidget* TFormRemoteMain::StyledItemControl() {
    QWidget* control = CurrentItemControl();
    if (control == nullptr)
        return nullptr;
    const RemoteItemType kind = ItemKind(*control);
    const bool styled = kind == RemoteItemType::Label || kind == RemoteItemType::Chan || kind == RemoteItemType::Button;
    return styled ? control : nullptr;
}

// The dialog starts from the colour the control shows in `role`.
void TFormRemoteMain::PickItemColor(const char* field, QPalette::ColorRole role,
                                    void (*apply)(QWidget&, const std::string&)) {
    QWidget* control = StyledItemControl();
    if (control == nullptr)
        return;
    // "x" from the picker means the dialog was cancelled, and "" means no colour was chosen.
    const std::string text = FPickColor(ShownItemColor(*control, role));
    // Cancelled, or "no colour" kept for an item without one: nothing changes.
    if (text == "x" || (text.empty() && FDocument.ItemString(field).empty()))
        return;
    apply(*control, text);
    // The control receives the text as it came back, but the row keeps it only when HexToColor
    // reads it as a colour; anything else is stored as "" (no colour).
    FDocument.SetItemString(field, HexToColor(text) ? text : std::string());
}

// The colour role follows the control kind: Window for a label, Base for a channel item and Button
// for a button.
void TFormRemoteMain::miColorClick() {
    QWidget* control = StyledItemControl();
    if (control == nullptr)
        return;
    const RemoteItemType kind = ItemKind(*control);
    PickItemColor("Color",
                  kind == RemoteItemType::Label  ? QPalette::Window
                  : kind == RemoteItemType::Chan ? QPalette::Base
                                                 : QPalette::Button,
                  ApplyItemColor);
}

void TFormRemoteMain::miFontColorClick() { PickItemColor("FontColor", QPalette::WindowText, ApplyItemFontColor); }

void TFormRemoteMain::miFontClick() {
    QWidget* control = StyledItemControl();
    if (control == nullptr)
        return;
    // After Cancel the dialog still holds the control's font, so the row takes that.
    const QFont font = FPickFont(control->font()).value_or(control->font());
    control->setFont(font);
    if (ItemKind(*control) == RemoteItemType::Label)
        control->adjustSize();
    auto& items = FDocument.cdsCodeData;
    items.Edit();
    items.FieldByName("fontname").SetString(font.family().toStdString());
    items.FieldByName("fontsize").SetInteger(font.pointSize());
    items.FieldByName("Fontstyle").SetInteger(FontStyleBits(font));
    // An empty font colour is filled in from the control's palette, so the row records the text
    // colour the control actually shows.
    if (items.FieldByName("FontColor").AsString().empty())
        items.FieldByName("FontColor").SetString(ColorToHex(control->palette().color(QPalette::WindowText)));
    items.Post();
    FDocument.SetModified(true);
}
