/*
 * Runs the playlist editor dialog. PlaylistView is a tree list that accepts drags only from itself
 * and reports drops and the Delete key through callbacks. TfrmPlaylisteditor keeps the entries in
 * FRows, redraws the list from them and writes the file through SavePlaylist after each change.
 * Every action, button, drop and key runs inside Guarded with the context's prompts. EditPlaylist
 * builds the dialog, loads the file unless it is new, shows it through the context and reports
 * whether entries remain.
 */
#include "PlaylistEditor.h"

#include "BasicProgress.h"
#include "FileTypes.h"
#include "PlaylistFiles.h"
#include "SelectDirectory.h"

#include "desktop/EventGuard.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

using platform::desktop::Button;

PlaylistView::PlaylistView(QWidget* parent) : QTreeWidget(parent) {
    // Rows are flat, many whole rows can be selected at once, and cells are never edited in place.
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // A copy, so that Qt removes nothing when the drag ends: the editor moves the rows itself.
    setDefaultDropAction(Qt::CopyAction);
    setDropIndicatorShown(true);
}

void PlaylistView::keyReleaseEvent(QKeyEvent* event) {
    // Delete is handled on key release and then passed on to the base class. An unset OnDeleteKey
    // is skipped.
    if (event->key() == Qt::Key_Delete && OnDeleteKey)
        OnDeleteKey();
    QTreeWidget::keyReleaseEvent(event);
}

// Takes a drag from the list itself as a copy, refuses any other.
bool PlaylistView::TakeOwnDrag(QDropEvent& event) const {
    // This check runs on enter, move and drop, so a drag from anywhere else is refused throughout,
    // not only at the drop.
    if (!AcceptsDragFrom(event.source())) {
        event.ignore();
        return false;
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
    return true;
}

void PlaylistView::dragEnterEvent(QDragEnterEvent* event) { TakeOwnDrag(*event); }

void PlaylistView::dragMoveEvent(QDragMoveEvent* event) { TakeOwnDrag(*event); }

void PlaylistView::dropEvent(QDropEvent* event) {
    if (!TakeOwnDrag(*event))
        return;
    // A drop on the blank area under the last row gives an invalid index, so target stays empty
    // and the rows' Drop moves nothing.
    const QModelIndex under = indexAt(event->position().toPoint());
    std::optional<std::size_t> target;
    if (under.isValid())
        target = static_cast<std::size_t>(under.row());
    // The rows are rebuilt once the drag has ended, not under Qt's drag loop.
    if (OnDrop)
        QTimer::singleShot(0, this, [this, target] { OnDrop(target); });
}

TfrmPlaylisteditor::TfrmPlaylisteditor(PlaylistEditorContext& context, QWidget* parent)
    : QDialog(parent), FContext(context) {
    // These are the starting size and column widths. The "#" column sizes itself to its numbers.
    resize(448, 458);
    lvPlayList = new PlaylistView;
    lvPlayList->setHeaderLabels({QStringLiteral("#"), QStringLiteral("File"), QStringLiteral("Path")});
    lvPlayList->header()->setSectionsClickable(true);
    lvPlayList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lvPlayList->setColumnWidth(1, 231);
    lvPlayList->setColumnWidth(2, 462);
    lvPlayList->setContextMenuPolicy(Qt::CustomContextMenu);

    btnAddFiles = new QPushButton(QStringLiteral("Add file(s)"));
    btnAddFiles->setToolTip(QStringLiteral("Add file(s) to playlist"));
    btnAddFolder = new QPushButton(QStringLiteral("Add Folder"));
    btnAddFolder->setToolTip(QStringLiteral("Add Folder"));
    btnDeleteItem = new QPushButton(QStringLiteral("Remove file(s)"));
    btnDeleteItem->setToolTip(QStringLiteral("Remove selected file(s) from playlist"));
    btnClose = new QPushButton(QStringLiteral("Close"));
    btnClose->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnAddFiles, btnAddFolder, btnDeleteItem})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvPlayList, 1);
    layout->addLayout(buttons);

    // Each action runs its member handler inside Guarded, so an exception is passed to RunGuarded
    // with the context's prompts instead of leaving Qt's signal.
    auto action = [this](const char* caption, void (TfrmPlaylisteditor::*handler)()) {
        auto* item = new QAction(QString::fromLatin1(caption), this);
        connect(item, &QAction::triggered, this, [this, handler] { Guarded([=, this] { (this->*handler)(); }); });
        return item;
    };
    actAddFiles = action("Add file(s)", &TfrmPlaylisteditor::btnAddFilesClick);
    actAddDirectory = action("Add Folder", &TfrmPlaylisteditor::btnAddFolderClick);
    actDeleteItem = action("Remove file(s)", &TfrmPlaylisteditor::actDeleteItemExecute);
    miMoveUp1 = action("Move Up", &TfrmPlaylisteditor::miMoveUp1Click);
    miMoveDown1 = action("Move Down", &TfrmPlaylisteditor::miMoveDown1Click);
    pmList = new QMenu(this);
    pmList->addAction(actAddFiles);
    pmList->addAction(actAddDirectory);
    pmList->addSeparator();
    pmList->addAction(actDeleteItem);
    pmList->addSeparator();
    pmList->addAction(miMoveUp1);
    pmList->addAction(miMoveDown1);

    // The buttons trigger the same actions as the context menu, so both paths run the same guarded
    // handlers.
    connect(btnAddFiles, &QPushButton::clicked, actAddFiles, &QAction::trigger);
    connect(btnAddFolder, &QPushButton::clicked, actAddDirectory, &QAction::trigger);
    connect(btnDeleteItem, &QPushButton::clicked, actDeleteItem, &QAction::trigger);
    // Close only rejects the dialog; every change has already been written, so there is nothing
    // left to save.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The requested point is in viewport coordinates, so it is mapped to global ones before the
    // menu pops up.
    connect(lvPlayList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmList->popup(lvPlayList->viewport()->mapToGlobal(at)); });
    connect(lvPlayList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    connect(lvPlayList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { Guarded([=, this] { lvPlayListColumnClick(column); }); });
    lvPlayList->OnDrop = [this](std::optional<std::size_t> target) {
        Guarded([=, this] { lvPlayListDragDrop(target); });
    };
    lvPlayList->OnDeleteKey = [this] { Guarded([this] { actDeleteItemExecute(); }); };
    // Nothing is selected yet, so Remove and the move items start disabled.
    UpdateActions();
}

void TfrmPlaylisteditor::Guarded(const std::function<void()>& handler) {
    platform::desktop::RunGuarded(FContext.Prompts, handler);
}

// This gives one flag per entry of FRows. A selected index at or past FRows.Count() is dropped
// rather than written out of range.
std::vector<bool> TfrmPlaylisteditor::SelectedRows() const {
    std::vector<bool> selected(FRows.Count(), false);
    for (const QModelIndex& index : lvPlayList->selectionModel()->selectedRows())
        if (static_cast<std::size_t>(index.row()) < selected.size())
            selected[static_cast<std::size_t>(index.row())] = true;
    return selected;
}

// This is the lowest selected row, whatever order the rows were clicked in.
std::optional<std::size_t> TfrmPlaylisteditor::FirstSelected() const {
    const auto selected = SelectedRows();
    for (std::size_t row = 0; row < selected.size(); ++row)
        if (selected[row])
            return row;
    return std::nullopt;
}

// A row with no item, beyond the list's end, is skipped.
void TfrmPlaylisteditor::SelectRows(const std::vector<std::size_t>& rows) {
    lvPlayList->clearSelection();
    for (const std::size_t row : rows)
        if (QTreeWidgetItem* item = lvPlayList->topLevelItem(static_cast<int>(row)))
            item->setSelected(true);
}

// All items are rebuilt from FRows, with repainting held off meanwhile. The number column counts
// from 1, so row 0 shows "1". Clearing drops the selection, and UpdateActions then disables the
// actions that need one.
void TfrmPlaylisteditor::ShowRows() {
    lvPlayList->setUpdatesEnabled(false);
    lvPlayList->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(FRows.Count()));
    for (std::size_t row = 0; row < FRows.Count(); ++row)
        items.append(new QTreeWidgetItem(
            {QString::number(row + 1), QString::fromStdString(FRows.FileName(row)),
             QString::fromStdString(FRows.Paths()[row])}));
    lvPlayList->addTopLevelItems(items);
    lvPlayList->setUpdatesEnabled(true);
    UpdateActions();
}

// Each path is appended to FRows and given its own item in the same step, so the list and FRows
// keep the same rows. The new row's number is Count() - 1 right after the append.
void TfrmPlaylisteditor::AppendWithProgress(const std::vector<std::string>& paths,
                                            const char* message) {
    auto progress = ShowProgress(message, static_cast<int>(paths.size()), this);
    lvPlayList->setUpdatesEnabled(false);
    try {
        for (const auto& path : paths) {
            FRows.Append({path});
            const std::size_t row = FRows.Count() - 1;
            lvPlayList->addTopLevelItem(new QTreeWidgetItem(
                {QString::number(row + 1), QString::fromStdString(FRows.FileName(row)),
                 QString::fromStdString(path)}));
            StepProgress(*progress);
        }
    } catch (...) {
        lvPlayList->setUpdatesEnabled(true);
        throw;
    }
    lvPlayList->setUpdatesEnabled(true);
    CloseProgress(progress);
}

// IsPls is kept so that SavePlaylist writes the same format back. The loaded paths are appended
// after any rows already present.
void TfrmPlaylisteditor::LoadPlaylist() {
    LoadedPlaylist loaded = LoadPlaylistFile(PlaylistFile);
    IsPls = loaded.IsPls;
    AppendWithProgress(loaded.Paths, "Loading playlist");
}

void TfrmPlaylisteditor::UpdateActions() {
    // Remove and the move items need at least one selected row.
    const bool selected = !lvPlayList->selectedItems().isEmpty();
    actDeleteItem->setEnabled(selected);
    btnDeleteItem->setEnabled(selected);
    miMoveUp1->setEnabled(selected);
    miMoveDown1->setEnabled(selected);
}

void TfrmPlaylisteditor::SavePlaylist() { SavePlaylistFile(PlaylistFile, IsPls, FRows.Paths()); }

// A cancelled file dialog returns no files, and nothing changes or is written.
void TfrmPlaylisteditor::btnAddFilesClick() {
    platform::desktop::FileRequest request;
    request.title = "Add file(s) to playlist";
    request.filter =
        "Audio Files (*.mp3;*.wav;*.mid;*.wma)|*.mp3;*.wav;*.mid;*.wma|Any File (*.*)|*.*";
    request.multiSelect = true;
    const auto chosen = FContext.Prompts.OpenFiles(request);
    if (chosen.empty())
        return;
    FRows.Append(chosen);
    ShowRows();
    SavePlaylist();
}

void TfrmPlaylisteditor::btnAddFolderClick() {
    std::string folder;
    bool inSubFolders = false;
    // The context's picker is used when one is set, otherwise the editor's own. Cancelling or an
    // empty folder adds nothing.
    const bool chosen = FContext.SelectFolder ? FContext.SelectFolder(folder, inSubFolders)
                                              : SelectFolder(folder, inSubFolders, this);
    if (!chosen || folder.empty())
        return;
    // The file mask comes from the editor's media kind and the program paths.
    AppendWithProgress(ListFolderMedia(folder, inSubFolders, BuildFileMask(MediaKind, FContext.Paths)),
                       "Adding files to playlist");
    SavePlaylist();
}

void TfrmPlaylisteditor::actDeleteItemExecute() {
    // FirstSelected is used only as a check that something is selected before asking.
    if (!FirstSelected())
        return;
    if (!platform::desktop::AskYes(FContext.Prompts,
                                   "Are you sure you want to remove the selected file(s)?",
                                   Button::Yes | Button::No | Button::Cancel))
        return;
    FRows.Remove(SelectedRows());
    ShowRows();
    SavePlaylist();
}

// Only the first selected row moves, one place. With rows a, b, c and b selected, Down gives a, c,
// b and selects row 2. At either edge nothing moves, so nothing is redrawn or saved.
void TfrmPlaylisteditor::MoveFirstSelected(bool down) {
    const auto first = FirstSelected();
    if (!first)
        return;
    if (const auto moved = down ? FRows.MoveDown(*first) : FRows.MoveUp(*first)) {
        ShowRows();
        SelectRows({*moved});
        SavePlaylist();
    }
}

void TfrmPlaylisteditor::miMoveUp1Click() { MoveFirstSelected(false); }

void TfrmPlaylisteditor::miMoveDown1Click() { MoveFirstSelected(true); }

void TfrmPlaylisteditor::lvPlayListColumnClick(int column) {
    // A click on the "#" column returns false, which leaves the list and the file untouched.
    if (!FRows.SortByColumn(column, FContext.SortState))
        return;
    ShowRows();
    SavePlaylist();
}

void TfrmPlaylisteditor::lvPlayListDragDrop(std::optional<std::size_t> target) {
    // A drop that leaves the order unchanged returns false, so there is no redraw and no write.
    if (!FRows.Drop(SelectedRows(), target))
        return;
    ShowRows();
    SavePlaylist();
}

std::int32_t EditPlaylist(const std::string& file, bool isNew, int kind,
                          PlaylistEditorContext& context, QWidget* parent) {
    TfrmPlaylisteditor editor(context, parent);
    editor.MediaKind = kind;
    // The title shows only the file-name part of the path.
    editor.setWindowTitle(QStringLiteral("Playlist Editor - ") +
                          QString::fromStdString(std::filesystem::path(file).filename().string()));
    editor.PlaylistFile = file;
    if (!isNew)
        editor.LoadPlaylist();
    // The dialog's result is not used. Changes were saved as they were made, and the return value
    // depends only on whether rows remain when it closes.
    context.ShowModal(editor);
    return editor.Rows().Empty() ? kPlaylistEmpty : kPlaylistHasEntries;
}
