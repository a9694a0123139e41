#include "AddUserWizard.h"

#include "AccessBoxes.h"
#include "AccountControls.h"

#include "desktop/WindowFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// One page: its group box over the text at its bottom.
QWidget* MakePage(const char* name, QWidget* group, const char* text) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group, 1);
    auto* label = new QLabel(QString::fromLatin1(text));
    label->setWordWrap(true);
    layout->addWidget(label);
    return page;
}

} // namespace

TfrmAddUser::TfrmAddUser(platform::desktop::Prompts& prompts, Check check, QWidget* parent)
    : QDialog(parent), FPrompts(prompts), FCheck(std::move(check)) {
    setWindowTitle(QStringLiteral("   Add User"));
    platform::desktop::FixWindowSize(*this, QSize(345, 309));

    auto* nameGroup = new QGroupBox(QStringLiteral("New User"));
    auto* nameForm = new QFormLayout(nameGroup);
    eNewUser = new QLineEdit;
    eNewUser->setMaxLength(50);
    InstallUserNameFilter(*eNewUser);
    ePassword = new QLineEdit;
    ePassword->setMaxLength(50);
    ePassword->setEchoMode(QLineEdit::Password);
    nameForm->addRow(QStringLiteral("User Name"), eNewUser);
    nameForm->addRow(QStringLiteral("Password"), ePassword);

    auto* portGroup = new QGroupBox(QStringLiteral("Port"));
    auto* portForm = new QFormLayout(portGroup);
    sePort = new QSpinBox;
    sePort->setRange(kMinUserPort, kMaxUserPort);
    portForm->addRow(QStringLiteral("Port"), sePort);

    auto* securityGroup = new QGroupBox(QStringLiteral("Security"));
    AddAccessBoxes(*new QGridLayout(securityGroup), cbAccess);

    auto* profileGroup = new QGroupBox(QStringLiteral("System Profile"));
    auto* profileForm = new QFormLayout(profileGroup);
    dbcbAudio = NewProfileBox(false);
    dbcbVideo = NewProfileBox(true);
    profileForm->addRow(QStringLiteral("Audio"), dbcbAudio);
    profileForm->addRow(QStringLiteral("Video"), dbcbVideo);

    Notebook1 = new QStackedWidget;
    Notebook1->addWidget(MakePage("UserName", nameGroup, "Enter User name and password.  "));
    Notebook1->addWidget(MakePage("Port", portGroup,
                                  "Enter a port number for streaming audio and video over your "
                                  "network and the internet."));
    Notebook1->addWidget(MakePage("Security", securityGroup, "Set user security access to the server"));
    Notebook1->addWidget(MakePage("Profile", profileGroup, "Set quality of audio and video streams"));

    btnBack = new QPushButton(QStringLiteral("< Back"));
    btnNext = new QPushButton(QStringLiteral("Next >"));
    btnCreate = new QPushButton(QStringLiteral("Save"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    for (QPushButton* button : {btnBack, btnNext, btnCreate, btnCancel})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {btnBack, btnNext, btnCreate, btnCancel})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Notebook1, 1);
    layout->addLayout(buttons);

    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ShowPage(0);
}

void TfrmAddUser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmAddUser::FormShow() {
    NewUserValues defaults;
    defaults.Username = NewUserName;
    defaults.Port = NewPort;
    eNewUser->setText(QString::fromStdString(defaults.Username));
    ePassword->clear();
    sePort->setValue(defaults.Port);
    for (std::size_t i = 0; i < cbAccess.size(); ++i)
        cbAccess[i]->setChecked(defaults.*kAccessBoxes[i].Value);
    dbcbAudio->setCurrentText(QString::fromStdString(defaults.AudioProfile));
    dbcbVideo->setCurrentText(QString::fromStdString(defaults.VideoProfile));
    ShowPage(0);
    eNewUser->setFocus();
}

NewUserValues TfrmAddUser::Values() const {
    NewUserValues values;
    values.Username = eNewUser->text().toStdString();
    values.userpassword = ePassword->text().toStdString();
    values.Port = sePort->value();
    for (std::size_t i = 0; i < cbAccess.size(); ++i)
        values.*kAccessBoxes[i].Value = cbAccess[i]->isChecked();
    values.AudioProfile = dbcbAudio->currentText().toStdString();
    values.VideoProfile = dbcbVideo->currentText().toStdString();
    return values;
}

void TfrmAddUser::ShowPage(int index) {
    Notebook1->setCurrentIndex(index);
    btnBack->setEnabled(index > 0);
    btnNext->setEnabled(index < 3);
    btnCreate->setEnabled(index > 2);
    // Return takes the page's step: "Next >" to the last page, "Save" there.
    btnNext->setDefault(index < 3);
    btnCreate->setDefault(index > 2);
}

void TfrmAddUser::btnBackClick() {
    if (Notebook1->currentIndex() > 0)
        ShowPage(Notebook1->currentIndex() - 1);
}

void TfrmAddUser::btnNextClick() {
    if (Notebook1->currentIndex() < 3)
        ShowPage(Notebook1->currentIndex() + 1);
}

void TfrmAddUser::btnCreateClick() {
    if (FCheck) {
        if (const auto problem = FCheck(Values())) {
            platform::desktop::ShowErrorBox(FPrompts, *problem);
            return;
        }
    }
    accept();
}
