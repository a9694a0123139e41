#include "desktop/DatasetTableModel.h"

#include <algorithm>
#include <cctype>

namespace platform::desktop {

using platform::data::FieldType;

DatasetTableModel::DatasetTableModel(platform::data::Dataset& dataset, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset) {}

void DatasetTableModel::Reload() {
    beginResetModel();
    endResetModel();
}

void DatasetTableModel::RowChanged(int row) {
    if (row < 0 || row >= rowCount() || columnCount() == 0)
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

std::optional<int> DatasetTableModel::ColumnOf(std::string_view fieldName) const {
    if (!dataset_.Active())
        return std::nullopt;
    if (const auto index = dataset_.FieldIndex(fieldName))
        return static_cast<int>(*index);
    return std::nullopt;
}

namespace {

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

std::string DatasetTableModel::FieldKey(int column) const {
    return LowerCase(dataset_.FieldDefAt(static_cast<std::size_t>(column)).name);
}

void DatasetTableModel::SetDisplayLabel(std::string_view fieldName, const QString& label) {
    labels_[LowerCase(fieldName)] = label;
    if (const auto column = ColumnOf(fieldName))
        emit headerDataChanged(Qt::Horizontal, *column, *column);
}

void DatasetTableModel::SetFieldReadOnly(std::string_view fieldName, bool readOnly) {
    if (readOnly)
        readOnly_.insert(LowerCase(fieldName));
    else
        readOnly_.erase(LowerCase(fieldName));
}

int DatasetTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !dataset_.Active())
        return 0;
    return dataset_.RecordCount();
}

int DatasetTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !dataset_.Active())
        return 0;
    return static_cast<int>(dataset_.FieldCount());
}

QVariant DatasetTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    return QString::fromStdString(dataset_.ValueAt(static_cast<std::size_t>(index.row()),
                                                   static_cast<std::size_t>(index.column())));
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= columnCount())
        return {};
    if (const auto label = labels_.find(FieldKey(section)); label != labels_.end())
        return label->second;
    return QString::fromStdString(dataset_.FieldDefAt(static_cast<std::size_t>(section)).name);
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const auto& def = dataset_.FieldDefAt(static_cast<std::size_t>(index.column()));
    if (!def.readOnly && !def.autoIncrement && !readOnly_.contains(FieldKey(index.column())))
        result |= Qt::ItemIsEditable;
    return result;
}

bool DatasetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int rowsBefore = rowCount();
    try {
        WriteCell(index.row(), index.column(), value);
    } catch (...) {
        if (dataset_.CurrentState() != platform::data::Dataset::State::Browse)
            dataset_.Cancel();
        if (onError_)
            onError_(std::current_exception());
        return false;
    }
    RowChanged(index.row());
    // Posting can move the row under a sort order or out of a filter. The view is still
    // closing the editor that wrote the cell, and a reset now would take the editor from it,
    // so the rows are shown again once the edit has ended.
    if (dataset_.RecNo() != index.row() + 1 || dataset_.RecordCount() != rowsBefore)
        QMetaObject::invokeMethod(this, &DatasetTableModel::Reload, Qt::QueuedConnection);
    return true;
}

void DatasetTableModel::WriteCell(int row, int column, const QVariant& value) {
    dataset_.SetRecNo(row + 1);
    dataset_.Edit();
    auto field = dataset_.FieldAt(static_cast<std::size_t>(column));
    const QString text = value.toString();
    switch (field.Def().type) {
    case FieldType::Integer: {
        bool ok = false;
        const int number = text.trimmed().toInt(&ok);
        if (text.trimmed().isEmpty())
            field.Clear();
        else if (!ok)
            throw std::runtime_error("'" + text.toStdString() + "' is not a valid integer value");
        else
            field.SetInteger(number);
        break;
    }
    case FieldType::Boolean:
        field.SetBoolean(value.typeId() == QMetaType::Bool ? value.toBool()
                                                           : text.compare("True", Qt::CaseInsensitive) == 0);
        break;
    default:
        field.SetString(text.toStdString());
        break;
    }
    dataset_.Post();
}

} // namespace platform::desktop
