#pragma once
// A table in the datapacket XML form (the catalogues, Device.xml, Users.xml, ...) with a cursor.
//
//   Dataset audio;
//   audio.LoadFromFile(path);                       // throws std::runtime_error
//   audio.SetFilter(Filter::Equals("Genre", "Rock", Case::Ignore));
//   audio.SetFiltered(true);
//   for (audio.First(); !audio.Eof(); audio.Next())
//       list.push_back(audio.FieldByName("FullPath").AsString());
//
//   audio.Append();                                  // Row_ID is assigned on Post
//   audio.FieldByName("Artist").SetString(artist);   // cut to the column's width
//   audio.Post();
//   audio.SaveToFile(path);                          // merged, atomic
//
// Clone() gives a second cursor over the same rows, with its own position, filter and sort;
// changes through any clone are seen by all. Clones may be used on different threads (one
// Dataset object per thread): the shared rows are guarded, and a clone takes a fresh view of
// them at its next call after a change. When another clone deletes the row a cursor stands
// on, that cursor moves to the row that followed it (or the new last row).
//
// Load-change-save sequences on a file that several writers share hold a
// files::FileUpdateLock from before LoadFromFile until SaveToFile returns; UpdateFile does that.

#include "data/DatasetFilter.h"
#include "data/DatasetTypes.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::data {

class Dataset;
class DatasetStore;

// One column of the current row (or of the row being edited). A null reads as "", 0, false
// and the zero date. Conversions that cannot be made throw std::runtime_error.
class Field {
public:
    const FieldDef& Def() const noexcept;
    const std::string& Name() const noexcept { return Def().name; }

    bool IsNull() const;
    std::string AsString() const; // booleans read "True"/"False", dates "YYYY-MM-DD HH:MM:SS"
    std::int32_t AsInteger() const; // text that is not a whole number throws, "" reads 0
    bool AsBoolean() const;
    DateTimeValue AsDateTime() const;

    // Only while editing or inserting; a read-only column throws.
    void SetString(std::string_view value); // a string longer than WIDTH keeps WIDTH characters
    void SetInteger(std::int32_t value);
    void SetBoolean(bool value);
    void SetDateTime(DateTimeValue value);
    void Clear(); // null

private:
    friend class Dataset;
    Field(Dataset& dataset, std::size_t index) : dataset_(&dataset), index_(index) {}
    std::optional<std::string_view> Stored() const;
    void Store(std::optional<std::string> value);

    Dataset* dataset_;
    std::size_t index_;
};

// A row of a view, kept alive on its own: safe to hold while the table changes.
class RowRef {
public:
    std::string_view StoredValue(std::size_t field) const noexcept; // as in the file; null is ""
    bool IsNull(std::size_t field) const noexcept;
    std::string AsString(std::size_t field) const; // as Field::AsString
    // As AsString, without a copy where the value reads as stored (see DisplayText): valid
    // while this reference and `converted` are.
    std::string_view Text(std::size_t field, std::string& converted) const;

private:
    friend class Dataset;
    RowRef(std::shared_ptr<const void> hold, const Row* row, const Schema* schema)
        : hold_(std::move(hold)), row_(row), schema_(schema) {}
    // The view's own hold on its rows and columns: the references of clones on other threads
    // are never the same count, so reading rows does not make threads wait on each other.
    std::shared_ptr<const void> hold_;
    const Row* row_;
    const Schema* schema_;
};

// Visible rows of a view, held together as RowRef holds one: a loop over many rows (a grid's
// render) reads them without a reference per row, and sees one state of the table even when
// another clone changes it meanwhile.
class RowRange {
public:
    std::size_t Size() const noexcept { return rows_.size(); }
    // Of the range's row `row` (0-based within the range), as RowRef::Text.
    std::string_view Text(std::size_t row, std::size_t field, std::string& converted) const;
    // As Dataset::BookmarkAt.
    std::uint64_t Bookmark(std::size_t row) const;

private:
    friend class Dataset;
    RowRange(std::shared_ptr<const void> hold, std::vector<const Row*> rows, const Schema* schema)
        : hold_(std::move(hold)), rows_(std::move(rows)), schema_(schema) {}
    std::shared_ptr<const void> hold_;
    std::vector<const Row*> rows_;
    const Schema* schema_;
};

class Dataset {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    Dataset();
    ~Dataset();
    Dataset(Dataset&&) noexcept;
    Dataset& operator=(Dataset&&) noexcept;
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    // Opening: an empty table of these columns, or a datapacket. Each gives this dataset rows
    // of its own (clones made before keep the old rows). Load errors throw std::runtime_error.
    void CreateDataSet(std::vector<FieldDef> fields);
    void LoadFromFile(const std::filesystem::path& path);
    void LoadFromBytes(std::string bytes);
    void Close() noexcept;
    bool Active() const noexcept { return state_ != State::Inactive; }
    State CurrentState() const noexcept { return state_; }

    // A second cursor over the same rows: stored order, unfiltered, on its first row.
    Dataset Clone() const;

    // Saving (posts a pending edit first).
    std::string SaveToBytes(const SaveOptions& options = {});
    // A failed write throws and leaves the change log as it was.
    void SaveToFile(const std::filesystem::path& path, const SaveOptions& options = {});
    void MergeChangeLog();
    int ChangeCount() const; // posts and deletes since the last merge
    // Rises by one with every post, delete or emptying through this dataset or a clone, and
    // differs between tables: what a caller derived from the rows at one generation is
    // current while the generation stays.
    std::uint64_t Generation() const;

    // Columns.
    std::size_t FieldCount() const;
    const FieldDef& FieldDefAt(std::size_t index) const;
    std::optional<std::size_t> FieldIndex(std::string_view name) const; // ignoring case
    Field FieldByName(std::string_view name); // throws for a missing column
    Field FieldAt(std::size_t index);

    // Cursor over the visible rows (after filter and sort).
    void First();
    void Last();
    void Next();  // on the last row: sets Eof and stays
    void Prior(); // on the first row: sets Bof and stays
    int MoveBy(int distance); // stops at the ends; returns how far it moved
    bool Bof();
    bool Eof();
    int RecNo();        // 1-based; 0 when empty
    void SetRecNo(int recNo);
    int RecordCount();
    bool IsEmpty() { return RecordCount() == 0; }

    // Grids: the visible row `row` (0-based) in O(1).
    RowRef VisibleRow(std::size_t row);
    // The visible rows from `first` up to `end` (0-based), as far as there are rows.
    RowRange VisibleRows(std::size_t first, std::size_t end);
    // As VisibleRow(row).AsString(field), read straight from the view without a RowRef.
    std::string ValueAt(std::size_t row, std::size_t field);
    // Every visible row, in view order.
    std::vector<RowRef> Rows();

    // Bookmarks: a row's identity, kept through edits, sorting, filtering and other rows'
    // changes, where no column need tell rows apart.
    std::uint64_t BookmarkAt(std::size_t row); // of the visible row `row` (0-based)
    bool GotoBookmark(std::uint64_t bookmark);  // false when the row is gone or not visible
    bool ShowsBookmark(std::uint64_t bookmark); // is the row still there and visible? (no move)

    bool Locate(std::string_view field, std::string_view value, LocateOptions options = {});
    // The text of `resultField` in the first visible row whose `keyField` equals `keyValue`
    // exactly; the cursor does not move.
    std::optional<std::string> Lookup(std::string_view keyField, std::string_view keyValue,
                                      std::string_view resultField);

    // Changing rows. Moving, saving or starting another change posts a pending one first.
    void Append(); // the new row goes to the end (or its sorted place)
    void Insert(); // before the current row in stored order
    void Edit();   // on an empty table: Append
    void Post();
    void Cancel();
    void Delete(); // the cursor moves to the next row, or to the new last one
    void EmptyDataSet();

    // Sorting: named indexes of one or more columns; "" is stored order. Switching keeps the
    // cursor on the same row.
    void AddIndex(std::string name, std::vector<SortKey> keys);
    void SetIndexName(std::string_view name);
    const std::string& IndexName() const noexcept { return indexName_; }

    // Filtering: the filter applies while Filtered is on. Changing either moves to the first row.
    void SetFilter(Filter filter);
    void SetFiltered(bool on);
    bool Filtered() const noexcept { return filtered_; }

private:
    friend class Field;
    struct View;

    void RequireActive() const;
    void Open(std::shared_ptr<DatasetStore> store);
    void Sync();
    void Rebuild();
    std::size_t ViewSize() const noexcept;
    const Row* ViewRow(std::size_t index) const noexcept;
    const Row& VisibleRowOf(std::size_t row, std::size_t field); // checks both
    std::shared_ptr<const void> ViewHold();
    void MoveTo(std::size_t index);
    void CheckBrowseMode();
    void StartInsert(std::optional<std::uint64_t> beforeKey);
    std::optional<std::string_view> CurrentValue(std::size_t field);
    void SetValue(std::size_t field, std::optional<std::string> value);
    std::vector<SortColumn> Resolve(const std::vector<SortKey>& keys) const;

    std::shared_ptr<DatasetStore> store_;
    std::unique_ptr<View> view_;
    State state_ = State::Inactive;

    // Cursor: the row's stable key is the truth; position_ is where it stood in the view.
    std::uint64_t currentKey_ = 0;
    std::size_t position_ = 0;
    bool bof_ = true;
    bool eof_ = true;

    std::vector<std::optional<std::string>> buffer_; // the row being edited or inserted
    std::uint64_t editKey_ = 0;
    std::optional<std::uint64_t> insertBefore_;

    std::map<std::string, std::vector<SortKey>, std::less<>> indexes_;
    std::string indexName_;
    std::vector<SortColumn> sort_;
    std::optional<Filter> filter_;
    bool filtered_ = false;
};

// Loads `path` under its FileUpdateLock, lets `change` edit the table and saves it back
// before the lock is released.
void UpdateFile(const std::filesystem::path& path, const std::function<void(Dataset&)>& change,
                const SaveOptions& options = {});

// As UpdateFile; a missing file starts as an empty table of `columns` and is created.
void UpdateOrCreateFile(const std::filesystem::path& path, const std::vector<FieldDef>& columns,
                        const std::function<void(Dataset&)>& change, const SaveOptions& options = {});

} // namespace platform::data
