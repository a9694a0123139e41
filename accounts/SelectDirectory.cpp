#include "SelectDirectory.h"

#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TfrmSelDirectory::TfrmSelDirectory(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Directory"));
    resize(499, 521);
    FModel = new QFileSystemModel(this);
    FModel->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    FModel->setRootPath(QDir::rootPath());
    ShellTreeView1 = new QTreeView;
    ShellTreeView1->setModel(FModel);
    ShellTreeView1->setHeaderHidden(true);
    for (int column = 1; column < FModel->columnCount(); ++column)
        ShellTreeView1->hideColumn(column);
    ShellTreeView1->setRootIsDecorated(true);
    CheckBox1 = new QCheckBox(QStringLiteral("Include Subfolders"));
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ShellTreeView1, 1);
    layout->addWidget(CheckBox1);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                SelectedPath = current.isValid() ? FModel->filePath(current).toStdString()
                                                 : std::string();
            });
    // The home folder is opened for a start; nothing counts as chosen until the user clicks.
    const QModelIndex home = FModel->index(QDir::homePath());
    ShellTreeView1->expand(home);
    ShellTreeView1->scrollTo(home);
}

void TfrmSelDirectory::showEvent(QShowEvent* event) {
    SelectedPath.clear();
    QDialog::showEvent(event);
}

void TfrmSelDirectory::SelectPath(const std::string& folder) {
    const QModelIndex index = FModel->index(QString::fromStdString(folder));
    ShellTreeView1->setCurrentIndex(index);
    ShellTreeView1->scrollTo(index);
}

bool SelectFolder(std::string& path, bool& inSubFolders, QWidget* parent) {
    path.clear();
    TfrmSelDirectory picker(parent);
    if (picker.exec() == QDialog::Accepted) {
        path = picker.SelectedPath;
        inSubFolders = picker.CheckBox1->isChecked();
    }
    return !path.empty();
}
