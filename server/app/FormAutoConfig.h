#pragma once
// The "System Setup" wizard shown at the server's first start: the first account, the capture
// devices sorted into TV tuners and cameras, and the folders to search for media files. Its
// "Start" runs the steps of AutoConfig; the window only collects the choices.

#include "AutoConfig.h"

#include "desktop/Prompts.h"

#include <QDialog>
#include <QListWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// A device list of the wizard: takes a drop from another device list (never from itself) and
// lets its owner move the dragged item.
class DeviceListBox : public QListWidget {
public:
    explicit DeviceListBox(QWidget* parent = nullptr);
    std::function<void(DeviceListBox& source, DeviceListBox& target)> onDrop;

    // Inserts at the list's sorted place (alphabetical, ignoring case) with its ordinal.
    void AddDevice(const DeviceEntry& device);
    // The entries in list order.
    std::vector<DeviceEntry> Devices() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool Accepts(const QDropEvent& event) const;
};

class TformAutoConfig : public QDialog {
public:
    TformAutoConfig(platform::desktop::Prompts& prompts, AutoConfigSources sources,
                    const ProgramPaths& paths = AppPaths(), QWidget* parent = nullptr);

    // The progress window of the searches, and the modal run of the options dialog; tests
    // put their own in place.
    ScanProgressFactory ProgressFactory;
    std::function<int(QDialog&)> ShowModal = [](QDialog& dialog) { return dialog.exec(); };

    QStackedWidget* Notebook1;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnCreate; // "Start"
    QPushButton* btnCancel;
    QLineEdit* dbeUser;
    QLineEdit* DBEdit3; // the password
    DeviceListBox* lbVideoDevices;
    DeviceListBox* lbTVTuner;
    DeviceListBox* lbCamera;
    QPushButton* bbTVright;
    QPushButton* bbTVLeft;
    QPushButton* bbCamRight;
    QPushButton* bbCamLeft;
    QCheckBox* ckAudio;
    QCheckBox* ckVideo;
    QCheckBox* ckImage;
    QPushButton* btnAudio;
    QPushButton* btnVideo;
    QPushButton* btnImage;

    std::array<SearchOptionRecord, 3> Options = DefaultSearchOptions();

    void btnNextClick();
    void btnBackClick();
    // "Start": refuses an account it cannot add, else runs the steps and closes.
    void BitBtn2Click();
    // "Optons" of a kind: the search options dialog; whatever way it closes, its folder,
    // subfolder box and size are kept.
    void SearchOptionsClick(int fileKind);
    void bbTVrightClick();
    void bbTVLeftClick();
    void bbCamRightClick();
    void bbCamLeftClick();
    void UpdateDeviceButtons();

    // What "Start" would act on now.
    AutoConfigChoices Choices() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* CreateAccountPage();
    QWidget* CreateDevicePage();
    QWidget* CreateSearchPage();
    void ShowPage(int page);
    void UpdateButtons();
    static void MoveSelected(DeviceListBox& from, DeviceListBox& to);

    platform::desktop::Prompts& FPrompts;
    AutoConfigSources FSources;
    ProgramPaths FPaths;
};

// Runs the wizard, owned by `parent`, when the first-run flag asks for it, then rebuilds the
// category lists. Without a display (Qt's offscreen or minimal platform) no wizard is shown and the flag is
// left as it is: a server started as a service must not wait on a window nobody sees, and the
// wizard then comes at the first start with a display.
void CheckFirstRun(platform::desktop::Prompts& prompts, QWidget* parent = nullptr);
