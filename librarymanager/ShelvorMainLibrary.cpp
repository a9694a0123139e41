// Opening, saving, showing, filtering and sorting the catalogues; the window's lifecycle.
#include "ShelvorMain.h"

#include "CategoryLists.h"
#include "ColumnSizing.h"
#include "FileTypes.h"
#include "LibraryFilter.h"
#include "OpenFilter.h"
#include "RangeSelection.h"
#include "ResourceExport.h"
#include "SkinMenu.h"

#include "data/IniFile.h"
#include "desktop/WindowPlacement.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>

#include <utility>

namespace {

// Ini section under which FormShow restores the window's placement and FormClose saves it.
constexpr const char* kPlacementSection = "frmShelvorMain";
// Minimum width given to AutoSizeColumnWidths for the Fullpath column only; every other shown
// column gets 0.
constexpr int kFullPathMinWidth = 40;

} // namespace

// FLoading stays true from here until FormShow clears it, so tree changes and resizes in between
// load and size nothing. A missing main ini is written from the "mainini" resource before the skin
// setting is read. Both skin menus share one handler, and each click runs inside Guarded.
void TfrmShelvorMain::FormCreate() {
    FLoading = true;
    if (!std::filesystem::exists(FPaths.MainIniFile))
        ExportResource("mainini", "File", FPaths.MainIniFile);
    LoadSkinSetting(FSkin, FPaths);
    auto onSkin = [this](QAction* item) { Guarded([=, this] { PopupMenuItemsClick(item); }); };
    FillSkinMenu(*pmSkins, FPaths.SkinsPath, FSkin.SkinFile(), onSkin);
    FillSkinMenu(*miSkins, FPaths.SkinsPath, FSkin.SkinFile(), onSkin);
}

// Each showing starts with no sorted column and the shift-click anchor at 0. Placement is restored
// only when the main ini exists.
void TfrmShelvorMain::FormShow() {
    FSelectAnchor = 0;
    FSort.Reset();
    if (std::filesystem::exists(FPaths.MainIniFile)) {
        const platform::data::IniFile ini(FPaths.MainIniFile);
        platform::desktop::RestoreWindowPlacement(*this, ini, kPlacementSection);
    }
    // Selecting the first node loads the audio catalogue.
    tvMedia->setCurrentItem(tvMedia->topLevelItem(AudioKind));
    // Cleared before LoadSelectedLibrary, because AutoSizeColumns returns early while FLoading is
    // set.
    FLoading = false;
    LoadSelectedLibrary();
}

// SaveLibrary runs first with nothing catching it, so if it throws, neither the category lists nor
// the placement are written.
void TfrmShelvorMain::FormClose() {
    SaveLibrary();
    // The server's pages read the category lists, so what the user changed must reach them.
    WriteCategoryLists(FPaths.AppPath);
    platform::data::IniFile ini(FPaths.MainIniFile);
    platform::desktop::SaveWindowPlacement(*this, ini, kPlacementSection);
}

void TfrmShelvorMain::FormResize() { AutoSizeColumns(); }

// Top-level index of the current node; -1 when no node is current or the current node is not
// top-level.
int TfrmShelvorMain::SelectedKind() const {
    QTreeWidgetItem* item = tvMedia->currentItem();
    return item != nullptr ? tvMedia->indexOfTopLevelItem(item) : -1;
}

void TfrmShelvorMain::SelectKind(int fileKind) {
    tvMedia->setCurrentItem(tvMedia->topLevelItem(fileKind));
}

void TfrmShelvorMain::tvMediaChange() {
    // While the window is not shown yet, FormShow loads the first catalogue itself.
    if (!FLoading)
        LoadSelectedLibrary();
}

void TfrmShelvorMain::SaveLibrary() { FLibrary.Save(); }

// A failed save is rethrown before anything is closed. Otherwise the model reset brackets the
// close and the open, so the view never sees a half-switched catalogue. A failed open is held in
// `failure` and rethrown only after the player, grid and columns match the new state.
void TfrmShelvorMain::LoadSelectedLibrary() {
    const int kind = SelectedKind();
    std::exception_ptr failure;
    if (kind >= 0) {
        try {
            SaveLibrary();
        } catch (...) {
            // The open catalogue stays open, and the tree goes back to it: what is added then
            // goes into the catalogue shown.
            if (FOpenKind >= 0 && FOpenKind != kind) {
                // Setting FLoading makes the selection change below skip tvMediaChange's reload.
                // The old value is restored rather than cleared.
                const bool loading = std::exchange(FLoading, true);
                SelectKind(FOpenKind);
                FLoading = loading;
            }
            throw;
        }
        if (FLibrary.Active()) {
            cdsLib().SetIndexName("");
            cdsLib().SetFiltered(false);
        }
        // Category editing is offered for every kind but audio.
        miEditCategory1->setEnabled(kind != AudioKind);
        FModel->BeginReset();
        // A pending return belongs to the closing catalogue's bookmarks.
        FCursorAfterEdit.reset();
        FLibrary.Close();
        FOpenKind = kind;
        // The sort column itself is kept; only the names of the indexes made are dropped.
        FSort.ForgetIndexes();
        FModel->SetBoldColumn(-1);
        bool exists = false;
        try {
            // Open reports whether the catalogue exists. Catching here keeps EndReset and the
            // lines after it running on failure too.
            exists = FLibrary.Open(kind, FPaths.AppPath);
        } catch (...) {
            failure = std::current_exception();
        }
        FModel->EndReset();
        FPlayback.SetLibrary(&cdsLib(), kind);
        // Labels, preview and browse mode are set only for an existing catalogue. For images, the
        // preview shows only when a record is current (RecNo > 0).
        if (exists) {
            SetupFieldLabels();
            if (kind == AudioKind)
                HideVideoPanel();
            else if (kind == VideoKind)
                ShowVideoPanel();
            else if (cdsLib().RecNo() > 0)
                ShowImage(FLibrary.CurrentFullPath());
            SetBrowseMode(true);
        }
    }
    // The grid is usable only while a catalogue is open, including after a failed open.
    dbgLib->setEnabled(FLibrary.Active());
    SyncGridToCursor();
    AutoSizeColumns();
    if (failure)
        std::rethrow_exception(failure);
}

// Each field's width comes from its declared width in characters (10 when none), the cell metrics,
// and its title measured in the bold header font plus the header margins and sort-mark size.
// ColumnPixelWidth is given both, so a title still fits when its column is sorted.
void TfrmShelvorMain::SetupFieldLabels() {
    FModel->SetDisplayLabel("ROW_ID", QStringLiteral("#"));
    // Measured in the grid's own font and style, so that a four-digit year shows whole.
    const QFontMetrics cells = dbgLib->fontMetrics();
    TCellMetrics metrics;
    metrics.AverageCharPixels = cells.averageCharWidth();
    metrics.DigitPixels = cells.horizontalAdvance(QLatin1Char('0'));
    const int textMargin = dbgLib->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, dbgLib) + 1;
    // For example, a focus-frame margin of 2 gives textMargin 3 and CellMargins 2*3+2 = 8.
    metrics.CellMargins = 2 * textMargin + 2;
    QFont titleFont = dbgLib->horizontalHeader()->font();
    titleFont.setBold(true); // a sorted column's title is bold
    const QFontMetrics titles(titleFont);
    const int titleMargins = 2 * dbgLib->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, dbgLib) +
                             dbgLib->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, dbgLib);
    for (std::size_t index = 0; index < cdsLib().FieldCount(); ++index) {
        const auto& def = cdsLib().FieldDefAt(index);
        const int column = static_cast<int>(index);
        // The title is read back from the model, so the "#" label set above is what gets measured
        // for ROW_ID.
        const QString title = FModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        dbgLib->setColumnWidth(column, ColumnPixelWidth(def.width.value_or(10), metrics,
                                                        titles.horizontalAdvance(title) + titleMargins));
    }
}

// Does nothing when no catalogue is open. The four file-describing fields all get the same
// read-only flag.
void TfrmShelvorMain::SetBrowseMode(bool readOnly) {
    if (!FLibrary.Active())
        return;
    if (const auto rowId = FModel->ColumnOf("Row_ID"))
        dbgLib->setColumnHidden(*rowId, true);
    for (const char* field : {"FileName", "Length", "Fullpath", "FileSize"})
        FModel->SetFieldReadOnly(field, readOnly);
}

// Only shown columns take part. `shown` maps each entry of `columns` back to its grid column, so
// the widths are written back in the same order.
void TfrmShelvorMain::AutoSizeColumns() {
    if (FLoading || !FLibrary.Active())
        return;
    const auto fullPath = FModel->ColumnOf("Fullpath");
    std::vector<GridColumn> columns;
    std::vector<int> shown;
    for (int column = 0; column < FModel->columnCount(); ++column) {
        if (dbgLib->isColumnHidden(column))
            continue;
        shown.push_back(column);
        columns.push_back({dbgLib->columnWidth(column), column == fullPath ? kFullPathMinWidth : 0});
    }
    // Qt draws the grid lines inside the columns and the row header beside the viewport, so
    // neither takes any of the viewport's width.
    AutoSizeColumnWidths(columns, {dbgLib->viewport()->width(), false, false});
    for (std::size_t i = 0; i < shown.size(); ++i)
        dbgLib->setColumnWidth(shown[i], columns[i].Width);
}

void TfrmShelvorMain::cdsLibAfterScroll() {
    if (!FLibrary.Active()) {
        stRecordCount->clear();
        return;
    }
    // For example "  3 - 120 Item(s)": current record number, then the record count.
    stRecordCount->setText(QStringLiteral("  %1 - %2 Item(s)")
                               .arg(cdsLib().RecNo())
                               .arg(cdsLib().RecordCount()));
}

void TfrmShelvorMain::bbFindClick() {
    const int kind = SelectedKind();
    if (kind < 0 || !FLibrary.Active())
        return;
    // Filters the open catalogue with the find text, by the rules of the selected kind.
    ApplyLibraryFilter(cdsLib(), kind, eFind->text().toStdString());
    RefreshGrid();
    // After filtering, the image preview follows whatever record is now current.
    if (kind == ImageKind && cdsLib().RecNo() > 0)
        ShowImage(FLibrary.CurrentFullPath());
}

// Runs the find again with an empty text.
void TfrmShelvorMain::BitBtn3Click() {
    eFind->clear();
    bbFindClick();
}

void TfrmShelvorMain::dbgLibTitleClick(int column) {
    // Out-of-range columns are ignored. The column number is also used as the field index, so
    // model columns follow the field order.
    if (!FLibrary.Active() || column < 0 || column >= FModel->columnCount())
        return;
    FModel->SetBoldColumn(column);
    FSort.TitleClick(cdsLib(), column, cdsLib().FieldDefAt(static_cast<std::size_t>(column)).name);
    RefreshGrid();
}

// Only a plain Shift (no other modifier) extends a range. Any other click, or no range from
// ShiftClickRange, makes the current record the new anchor. Record numbers are 1-based and rows
// 0-based, hence the -1s.
void TfrmShelvorMain::dbgLibMouseUp(Qt::KeyboardModifiers shift) {
    if (!FLibrary.Active())
        return;
    const int current = cdsLib().RecNo();
    const auto range = shift == Qt::ShiftModifier ? ShiftClickRange(FSelectAnchor, current)
                                                  : std::nullopt;
    if (!range) {
        FSelectAnchor = current;
        return;
    }
    QItemSelection rows;
    rows.select(FModel->index(range->First - 1, 0),
                FModel->index(range->Last - 1, FModel->columnCount() - 1));
    dbgLib->selectionModel()->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    cdsLib().SetRecNo(range->EndOn);
    FSyncingGrid = true;
    // The added range stays selected because this uses Select, not ClearAndSelect.
    dbgLib->selectionModel()->setCurrentIndex(FModel->index(range->EndOn - 1, FirstShownColumn()),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    FSyncingGrid = false;
    cdsLibAfterScroll();
}

void TfrmShelvorMain::RefreshGrid() {
    FModel->Reload();
    SyncGridToCursor();
}

// Record number n maps to row n-1. ClearAndSelect leaves only the cursor's row selected.
void TfrmShelvorMain::SyncGridToCursor() {
    if (FLibrary.Active() && GridEditorOpen()) {
        // Moving the grid's current cell would write the open editor into its row and take it
        // away from the user; the editor keeps its row and the grid follows once it closes.
        if (cdsLib().RecNo() > 0)
            FCursorAfterEdit = cdsLib().BookmarkAt(static_cast<std::size_t>(cdsLib().RecNo() - 1));
        cdsLibAfterScroll();
        return;
    }
    // The grid follows the cursor now, so any pending return is dropped.
    FCursorAfterEdit.reset();
    FSyncingGrid = true;
    if (FLibrary.Active() && cdsLib().RecNo() > 0) {
        const QModelIndex index = FModel->index(cdsLib().RecNo() - 1, FirstShownColumn());
        dbgLib->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        dbgLib->scrollTo(index);
    }
    FSyncingGrid = false;
    cdsLibAfterScroll();
}

bool TfrmShelvorMain::GridEditorOpen() const {
    // Editors open only on the current cell.
    const QModelIndex current = dbgLib->currentIndex();
    return current.isValid() && dbgLib->indexWidget(current) != nullptr;
}

// Moves the dataset cursor back to the bookmark taken while an editor was open, then refreshes the
// record count.
void TfrmShelvorMain::ReturnCursorToPlayer() {
    if (FCursorAfterEdit && FLibrary.Active())
        cdsLib().GotoBookmark(*FCursorAfterEdit);
    cdsLibAfterScroll();
}

// Does nothing until a bookmark is pending and the editor has closed; then the cursor returns and
// the grid follows it.
void TfrmShelvorMain::GridCatchesUpAfterEdit() {
    if (!FCursorAfterEdit || GridEditorOpen())
        return;
    ReturnCursorToPlayer();
    SyncGridToCursor();
}

std::string TfrmShelvorMain::BuildOpenFilter() const {
    // The selected kind is -1 when no top-level node is current.
    return ::BuildOpenFilter(SelectedKind(), FPaths.MainIniFile);
}

void TfrmShelvorMain::PopupMenuItemsClick(QAction* item) {
    if (item != nullptr)
        ::PopupMenuItemsClick(*item, FSkin, FPaths);
}

int TfrmShelvorMain::FirstShownColumn() const {
    for (int column = 0; column < FModel->columnCount(); ++column)
        if (!dbgLib->isColumnHidden(column))
            return column;
    // 0 when every column is hidden or there are none.
    return 0;
}
