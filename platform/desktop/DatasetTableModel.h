#pragma once
// A Dataset shown in a Qt grid: one row per visible row of the dataset (after its filter and
// sort), one column per field. Editing a cell moves the dataset's cursor to its row, edits and
// posts it, as the old data-aware grids did.

#include "data/Dataset.h"

#include <QAbstractTableModel>

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace platform::desktop {

class DatasetTableModel : public QAbstractTableModel {
public:
    // Receives an error raised while a cell is written (a value that does not convert, a file
    // that cannot be saved...); without one the edit is refused silently.
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    explicit DatasetTableModel(platform::data::Dataset& dataset, QObject* parent = nullptr);

    void SetErrorHandler(ErrorHandler handler) { onError_ = std::move(handler); }

    // After the dataset was opened, closed, loaded, filtered, sorted or changed elsewhere.
    void Reload();
    // After the values of one row (0-based, in view order) were changed elsewhere: the grid
    // shows them without losing its current cell or an open editor.
    void RowChanged(int row);

    // The column of a field (names without regard to case).
    std::optional<int> ColumnOf(std::string_view fieldName) const;

    // The caption of a field's column title; the field name until one is set.
    void SetDisplayLabel(std::string_view fieldName, const QString& label);
    // Cells of read-only fields cannot be edited in the grid (read-only columns of the table
    // never can). Labels and read-only marks belong to field names, not column numbers, so
    // that they stay right when the dataset is reopened with other fields.
    void SetFieldReadOnly(std::string_view fieldName, bool readOnly);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void WriteCell(int row, int column, const QVariant& value);
    // The key under which a column's label and read-only mark are kept: its field's name in
    // lower case, as the dataset finds field names without regard to case.
    std::string FieldKey(int column) const;

    platform::data::Dataset& dataset_;
    std::map<std::string, QString> labels_;
    std::set<std::string> readOnly_;
    ErrorHandler onError_;
};

} // namespace platform::desktop
