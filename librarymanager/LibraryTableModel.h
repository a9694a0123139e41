#pragma once
// The catalogue grid's model: the dataset's columns, with the title of the sorted column bold.

#include "desktop/DatasetTableModel.h"

#include <QFont>

class LibraryTableModel final : public platform::desktop::DatasetTableModel {
public:
    using DatasetTableModel::DatasetTableModel;

    // -1: no title bold.
    void SetBoldColumn(int column) {
        const int before = FBoldColumn;
        FBoldColumn = column;
        if (before >= 0 && before < columnCount())
            emit headerDataChanged(Qt::Horizontal, before, before);
        if (column >= 0 && column < columnCount())
            emit headerDataChanged(Qt::Horizontal, column, column);
    }
    int BoldColumn() const noexcept { return FBoldColumn; }

    // Around a change of the dataset's columns (closing and opening a catalogue).
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role == Qt::FontRole && orientation == Qt::Horizontal && section == FBoldColumn) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return DatasetTableModel::headerData(section, orientation, role);
    }

private:
    int FBoldColumn = -1;
};
