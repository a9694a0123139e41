#pragma once
// The main window of the remote-control layout editor: the open layout's canvas and settings on
// the right, the current item's property boxes above the grid of all items on the left.

#include "AppPaths.h"
#include "MiscUtils.h"
#include "RemPlugin.h"
#include "RemoteCanvas.h"
#include "RemoteLayoutDocument.h"
#include "RemotePluginCommands.h"

#include "desktop/DatasetTableModel.h"
#include "desktop/Prompts.h"

#include <QMainWindow>
#include <QSpinBox>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTableView;
class QToolButton;

// A spin edit that reports clicks on its arrows apart from typed numbers.
class ArrowSpinBox : public QSpinBox {
public:
    std::function<void()> OnArrowClick;
    void stepBy(int steps) override;
};

class TFormRemoteMain : public QMainWindow {
public:
    TFormRemoteMain(platform::desktop::Prompts& prompts, const ProgramPaths& paths,
                    QWidget* parent = nullptr);
    ~TFormRemoteMain() override;

    // Toolbar and menus.
    QAction* actOpenRemote;
    QAction* actNewPlugin;
    QAction* actNewTVTuner;
    QAction* actSave;
    QAction* actAddItem; // the Add Item button itself adds a button
    QAction* actAddLabel;
    QAction* actAddButton;
    QAction* actAddImage;
    QAction* actAddChannelEditor;
    QAction* actAddChannelChanger;
    QAction* actDeleteItem;
    QAction* actHelp;
    QAction* actExit;
    QAction* miAbout;
    QMenu* miSkins; // main menu, Options
    QMenu* pmApp;   // the window's popup menu
    QMenu* pmSkins; // its "Skins"
    QMenu* pmItem; // "Color", "Font", "Font Color"
    QAction* miColor;
    QAction* miFont;
    QAction* miFontColor;

    // Property boxes of the current item.
    QLabel* lType;
    QLineEdit* dbType;
    QLabel* lChannel;
    QLineEdit* dbChannel;
    QLabel* lHint;
    QLineEdit* dbHint;
    QLabel* lText;
    QLineEdit* dbText;
    QLabel* lEditor;
    QComboBox* dbEditor;
    QLabel* lTop;
    ArrowSpinBox* dbseTop;
    QLabel* lLeft;
    ArrowSpinBox* dbseLeft;
    QLabel* lHeight;
    ArrowSpinBox* dbseHeight;
    QLabel* lWidth;
    ArrowSpinBox* dbseWidth;
    QLabel* lImage;
    QLineEdit* dbImage;
    QToolButton* bbSelectImage;
    QLabel* lCode;
    QPlainTextEdit* dbCode;
    QPushButton* bbTestcode;
    QPushButton* bbLearnCode;
    QToolButton* bbSettings;
    QTableView* DBGrid1;

    // The layout's settings and canvas.
    QScrollArea* ScrollBox1;
    RemoteCanvas* Canvas;
    QGroupBox* gbRemoteType;
    QLabel* lRemoteType;
    QComboBox* cbRemoteType;
    QLabel* lBGImage;
    QLineEdit* eBGImage;
    QToolButton* bbBGImage;
    QGroupBox* gbPlugin;
    QLabel* lPlugins;
    QComboBox* cbPlugins;
    QPushButton* bbConfigurePlugin;

    // Fields.
    RemoteLayoutDocument& Document() noexcept { return FDocument; }
    std::map<int, QWidget*> ItemControls;
    std::vector<QLabel*> LabelControls;
    std::vector<std::string> PluginFiles;
    const std::vector<TRemPlugin>& Plugins() const noexcept { return FPlugins; }
    bool Modified() const noexcept { return FDocument.Modified(); }

    // Test seams: the colour and font dialogs.
    std::function<std::string(const QColor&)> FPickColor;
    std::function<std::optional<QFont>(const QFont&)> FPickFont;

    // Handlers.
    void FormCreate();
    void actOpenRemoteExecute();
    void NewRemote(const BuiltInRemote& remote);
    void actSaveExecute();
    void AddItem(NewRemoteItem kind);
    void actDeleteItemExecute();
    void ControlEndDock(QWidget& control);
    void GenContextPopup(QWidget& control, const QPoint& globalAt);
    void cdsCodeDataAfterScroll();
    void dbTextKeyDown();
    void dbTextChange();
    void dbseTopTopClick();
    void bbSelectImageClick();
    void bbBGImageClick();
    void eBGImageChange();
    void cbRemoteTypeChange();
    void cbPluginsChange();
    void bbTestcodeClick();
    void bbLearnCodeClick();
    void bbConfigurePluginClick();
    void miColorClick();
    void miFontClick();
    void miFontColorClick();
    void SkinMenuClick(QAction* item);
    void FormHelp();
    void miAboutClick();

    // Routines.
    bool SaveRemoteAs();
    platform::desktop::Button AskSaveChanges();
    void LoadRemote();
    void LoadPlugins();
    void UpdateItemControls();
    void UpdatePluginButtons();
    void UpdateRemoteType();
    void EnableEditor();
    QWidget* CreateItemControl();
    QWidget* FindItemControl(int id) const;
    void FreeItemControls();
    void ApplyItemBounds();
    void ApplyItemText();
    void LoadBackground();
    void BringLabelsToFront();
    // The selected plug-in, or nullptr.
    const TRemPlugin* SelectedPlugin() const;
    // After the table changed: the grid shows it again, on the current row.
    void RefreshGrid();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildActions();
    void ConnectHandlers();
    void Guarded(const std::function<void()>& handler);
    void ShowItemFields();
    void SetCaption();
    QWidget* CurrentItemControl();
    // The picture the user chose, or nothing.
    std::optional<std::string> AskPicture();
    // The current item's control when it is a label, an entry box or a button.
    QWidget* StyledItemControl();
    // Asks for a colour for the control's `role`; unless cancelled, `apply` shows it and `field`
    // stores it ("" for no colour).
    void PickItemColor(const char* field, QPalette::ColorRole role,
                       void (*apply)(QWidget&, const std::string&));
    QString CurrentItemText() const;
    // Writes a property box's value into the current item's row, and the grid shows it at once.
    void StoreItemString(const char* field, const std::string& value);

    platform::desktop::Prompts& FPrompts;
    ProgramPaths FPaths;
    RemoteLayoutDocument FDocument;
    RemotePluginCommands FPluginCommands;
    std::vector<TRemPlugin> FPlugins;
    platform::desktop::DatasetTableModel* FModel;
    TSkinData FSkin;
    bool FFilling = false;
    bool FShown = false;
};

// The window as the program builds it, or nothing (after an error box) when it cannot start.
std::unique_ptr<TFormRemoteMain> CreateRemoteEditorWindow(platform::desktop::Prompts& prompts,
                                                          const ProgramPaths& paths);
