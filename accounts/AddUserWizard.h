#pragma once
// The add-user wizard: name and password, port, page access and system profiles on four pages
// stepped through with Back and Next; "Save" only from the last page. It writes nothing: the
// main window takes Values() when it closes with Save.

#include "UserAccounts.h"

#include "desktop/Prompts.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

class TfrmAddUser : public QDialog {
public:
    // Tells why values cannot be saved (a name or port in use...); nothing when they can.
    using Check = std::function<std::optional<std::string>(const NewUserValues&)>;

    TfrmAddUser(platform::desktop::Prompts& prompts, Check check, QWidget* parent = nullptr);

    QStackedWidget* Notebook1;
    QLineEdit* eNewUser;
    QLineEdit* ePassword;
    QSpinBox* sePort;
    std::array<QCheckBox*, 8> cbAccess; // in the order of kAccessBoxes
    QComboBox* dbcbAudio;
    QComboBox* dbcbVideo;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnCreate; // "Save"
    QPushButton* btnCancel;

    // Set before the wizard is shown.
    std::int32_t NewPort = 0;
    std::string NewUserName;

    // The new account as the pages hold it.
    NewUserValues Values() const;

    void FormShow();
    void btnBackClick();
    void btnNextClick();
    void btnCreateClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowPage(int index);

    platform::desktop::Prompts& FPrompts;
    Check FCheck;
};
