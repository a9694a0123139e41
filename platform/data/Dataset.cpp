/*
 * Keeps a cursor over rows held in a shared DatasetStore. Clones share that store, but each has
 * its own View, position, sort and filter. Cursor and row-reading calls first run Sync. When the
 * view's version is behind the store's, Sync calls Rebuild, which takes a new snapshot, applies
 * the bound filter and the resolved sort, and puts the cursor back on the row whose key it
 * remembers. currentKey_ is what identifies the cursor's row; position_ only says where that key
 * last stood. Open must come before other calls, and after Close, RequireActive makes them throw.
 */
#include "data/Dataset.h"

#include "data/DataValue.h"
#include "data/DatasetStore.h"
#include "files/AtomicFile.h"
#include "files/ReadFile.h"
#include "files/FileUpdateLock.h"
#include "text/CaseFold.h"

#include <algorithm>
#include <stdexcept>

namespace platform::data {

// What this cursor sees: a shared snapshot of the stored rows, and when a filter or a sort is
// on, its own order of them.
struct Dataset::View {
    // The rows as the store held them at `version`, shared so that they outlive later changes to
    // the store.
    std::shared_ptr<const RowList> snapshot;
    // Rebuild replaces the whole View, so each new snapshot gets a new hold, while RowRefs already
    // handed out keep the old one.
    std::shared_ptr<const void> hold; // of this view alone, for RowRefs; made when first asked
    // Pointers into snapshot's rows in view order, filled only when identity is false.
    std::vector<const Row*> order;
    bool identity = true; // no filter, no sort: the snapshot's order as it is
    // The store version the snapshot was taken at; Sync rebuilds whenever the store's differs.
    std::uint64_t version = 0;
};

// view_ exists from the start so that ViewSize can read it before any Open; a null snapshot counts
// as zero rows.
Dataset::Dataset() : view_(std::make_unique<View>()) {}
Dataset::~Dataset() = default;
Dataset::Dataset(Dataset&&) noexcept = default;
Dataset& Dataset::operator=(Dataset&&) noexcept = default;

void Dataset::RequireActive() const {
    if (state_ == State::Inactive) throw std::runtime_error("Cannot perform this operation on a closed dataset");
}

void Dataset::Open(std::shared_ptr<DatasetStore> store) {
    store_ = std::move(store);
    view_ = std::make_unique<View>();
    // Set before First, because First's Sync calls RequireActive, which throws while Inactive.
    state_ = State::Browse;
    buffer_.clear();
    indexes_.clear();
    indexName_.clear();
    sort_.clear();
    filter_.reset();
    filtered_ = false;
    // Key 0 means the cursor has not stood on a row yet, so Rebuild skips the key search and
    // starts at position 0.
    currentKey_ = 0;
    position_ = 0;
    First();
}

void Dataset::CreateDataSet(std::vector<FieldDef> fields) {
    // Checked before a store is made, so a failed call leaves the current table open.
    if (fields.empty()) throw std::runtime_error("A dataset needs at least one field");
    Datapacket packet;
    packet.schema = std::make_shared<const Schema>(std::move(fields));
    Open(std::make_shared<DatasetStore>(std::move(packet)));
}

void Dataset::LoadFromBytes(std::string bytes) {
    // The bytes are parsed before Open, so a parse error throws while the old store and view stay
    // in place.
    Open(std::make_shared<DatasetStore>(ParseDatapacket(std::move(bytes))));
}

void Dataset::LoadFromFile(const std::filesystem::path& path) {
    std::string bytes;
    // Two separate try blocks let the message tell a read failure ("Cannot open <path>: ...") from
    // a parse failure ("<path>: ...").
    try {
        bytes = files::ReadFileBytes(path);
    } catch (const std::exception& e) {
        throw std::runtime_error("Cannot open " + path.string() + ": " + e.what());
    }
    try {
        LoadFromBytes(std::move(bytes));
    } catch (const std::exception& e) {
        throw std::runtime_error(path.string() + ": " + e.what());
    }
}

void Dataset::Close() noexcept {
    store_.reset();
    // An empty View makes ViewSize read 0. Indexes, sort and filter stay until the next Open
    // clears them.
    view_ = std::make_unique<View>();
    buffer_.clear();
    state_ = State::Inactive;
    bof_ = eof_ = true;
}

Dataset Dataset::Clone() const {
    RequireActive();
    Dataset clone;
    // The clone shares store_, so posts through either one are seen by both; Open gives it a fresh
    // view and moves it to the first row.
    clone.Open(store_);
    return clone;
}

std::string Dataset::SaveToBytes(const SaveOptions& options) {
    RequireActive();
    CheckBrowseMode();
    // The bytes only collect in memory and there is no commit step that could fail afterwards, so
    // here the log is merged before writing.
    if (!options.keepChangeLog) store_->MergeChangeLog();
    std::string bytes;
    store_->Write(options.keepChangeLog, options.declareUtf8, [&bytes](std::string_view piece) { bytes += piece; });
    return bytes;
}

void Dataset::SaveToFile(const std::filesystem::path& path, const SaveOptions& options) {
    RequireActive();
    CheckBrowseMode();
    // The bytes go to the file as they are made. The change log is merged only once the file
    // holds the rows: after a failed write the table still knows it has changes to save.
    files::AtomicFileWriter file(path, options.mode);
    const int changes = store_->Write(options.keepChangeLog, options.declareUtf8,
                                      [&file](std::string_view piece) { file.Write(piece); });
    file.Commit();
    if (!options.keepChangeLog) store_->MergeWritten(changes);
}

void Dataset::MergeChangeLog() {
    RequireActive();
    store_->MergeChangeLog();
}

int Dataset::ChangeCount() const {
    RequireActive();
    return store_->ChangeCount();
}

std::uint64_t Dataset::Generation() const {
    RequireActive();
    return store_->Version();
}

std::size_t Dataset::FieldCount() const {
    RequireActive();
    return store_->schema().fields.size();
}

const FieldDef& Dataset::FieldDefAt(std::size_t index) const {
    RequireActive();
    return store_->schema().fields.at(index);
}

std::optional<std::size_t> Dataset::FieldIndex(std::string_view name) const {
    RequireActive();
    return store_->schema().Find(name);
}

Field Dataset::FieldByName(std::string_view name) {
    auto index = FieldIndex(name);
    if (!index) throw std::runtime_error("Field '" + std::string(name) + "' not found");
    return Field(*this, *index);
}

Field Dataset::FieldAt(std::size_t index) {
    // FieldCount calls RequireActive first, so a closed dataset throws runtime_error rather than
    // out_of_range.
    if (index >= FieldCount()) throw std::out_of_range("Field index out of range");
    return Field(*this, index);
}

// --- the view -------------------------------------------------------------------------------

void Dataset::Sync() {
    RequireActive();
    // A rebuild costs a pass over every row, so it happens only when the store's version has
    // moved.
    if (view_->version != store_->Version()) Rebuild();
}

void Dataset::Rebuild() {
    View next;
    // Snapshot fills next.version with the version the rows were taken at, so the rows and the
    // version always match.
    next.snapshot = store_->Snapshot(next.version);
    // The filter applies only while filtered_ is on and a filter is set; SetFiltered(true) with no
    // filter shows every row.
    bool filtering = filtered_ && filter_;
    next.identity = !filtering && sort_.empty();
    if (!next.identity) {
        const auto& rows = next.snapshot->rows;
        std::vector<char> passes;
        if (filtering)
            passes = filter_->Select(rows, [&](std::size_t field) {
                return store_->FoldedColumn(field, *next.snapshot, next.version);
            });
        else
            // A search keeps few of a large catalogue's rows: room for all of them is made
            // only when all are kept, not a large block mapped and unmapped on every search.
            next.order.reserve(rows.size());
        const auto keep = [&](std::size_t i) {
            if (!filtering || passes[i]) next.order.push_back(rows[i].get());
        };
        if (sort_.empty()) {
            for (std::size_t i = 0; i < rows.size(); ++i) keep(i);
        } else {
            // The store returns snapshot row indexes in sort order. Running the filter test during
            // this walk keeps the kept rows in sorted order.
            const auto sorted = store_->SortedOrder(sort_, *next.snapshot, next.version);
            for (const std::uint32_t i : *sorted) keep(i);
        }
    }
    *view_ = std::move(next);

    std::size_t size = ViewSize();
    if (size == 0) {
        position_ = 0;
        bof_ = eof_ = true;
        return;
    }
    // Fast path: the remembered key still stands at the same position, as after a change to some
    // other row.
    if (position_ < size && ViewRow(position_)->Key() == currentKey_) return;
    // No key is 0: a cursor that has not stood on a row yet needs no search.
    for (std::size_t i = 0; currentKey_ != 0 && i < size; ++i)
        if (ViewRow(i)->Key() == currentKey_) {
            position_ = i;
            return;
        }
    // The row is gone (deleted here or by another clone) or filtered out: take its successor.
    MoveTo(std::min(position_, size - 1));
    // The cursor now stands on a row, so neither end flag holds.
    bof_ = eof_ = false;
}

std::size_t Dataset::ViewSize() const noexcept {
    // The snapshot is null before any Open and after Close.
    if (!view_->snapshot) return 0;
    return view_->identity ? view_->snapshot->rows.size() : view_->order.size();
}

const Row* Dataset::ViewRow(std::size_t index) const noexcept {
    // No bounds check: every caller first compares index with ViewSize.
    return view_->identity ? view_->snapshot->rows[index].get() : view_->order[index];
}

void Dataset::MoveTo(std::size_t index) {
    position_ = index;
    // The key is recorded so that a later Rebuild can find the same row again.
    currentKey_ = ViewRow(index)->Key();
}

// --- cursor ---------------------------------------------------------------------------------

void Dataset::First() {
    // A pending edit is posted before Sync, so the view includes it.
    CheckBrowseMode();
    Sync();
    if (ViewSize() > 0) MoveTo(0);
    bof_ = true;
    eof_ = ViewSize() == 0;
}

void Dataset::Last() {
    CheckBrowseMode();
    Sync();
    if (ViewSize() > 0) MoveTo(ViewSize() - 1);
    eof_ = true;
    bof_ = ViewSize() == 0;
}

void Dataset::Next() { MoveBy(1); }
void Dataset::Prior() { MoveBy(-1); }

int Dataset::MoveBy(int distance) {
    CheckBrowseMode();
    Sync();
    std::size_t size = ViewSize();
    if (size == 0) {
        bof_ = eof_ = true;
        return 0;
    }
    // Computed in long long so that a negative distance from position 0 cannot wrap. Example: 5
    // rows, position 3, distance 4 gives target 7, reached 4, moved 1, and eof set; distance -5
    // gives target -2, reached 0, moved -3, and bof set.
    long long target = static_cast<long long>(position_) + distance;
    long long last = static_cast<long long>(size) - 1;
    long long reached = std::clamp(target, 0LL, last);
    int moved = static_cast<int>(reached - static_cast<long long>(position_));
    MoveTo(static_cast<std::size_t>(reached));
    bof_ = target < 0;
    eof_ = target > last;
    return moved;
}

bool Dataset::Bof() {
    // Sync first, so a table emptied through another clone reports true.
    Sync();
    return bof_;
}

bool Dataset::Eof() {
    Sync();
    return eof_;
}

int Dataset::RecNo() {
    Sync();
    return ViewSize() == 0 ? 0 : static_cast<int>(position_) + 1;
}

void Dataset::SetRecNo(int recNo) {
    CheckBrowseMode();
    Sync();
    if (ViewSize() == 0) return;
    // Values below 1 become index 0 before the unsigned conversion; with 5 rows, recNo 99 goes to
    // index 4.
    MoveTo(std::clamp<std::size_t>(recNo < 1 ? 0 : std::size_t(recNo - 1), 0, ViewSize() - 1));
    bof_ = eof_ = false;
}

int Dataset::RecordCount() {
    Sync();
    return static_cast<int>(ViewSize());
}

std::shared_ptr<const void> Dataset::ViewHold() {
    struct Hold {
        std::shared_ptr<const RowList> rows;
        std::shared_ptr<const Schema> schema;
    };
    // One hold per view, made only when asked. It keeps the snapshot's rows and the store's schema
    // alive for every RowRef and RowRange of this view.
    if (!view_->hold) view_->hold = std::make_shared<const Hold>(Hold{view_->snapshot, store_->SchemaPtr()});
    return view_->hold;
}

RowRef Dataset::VisibleRow(std::size_t row) {
    Sync();
    if (row >= ViewSize()) throw std::out_of_range("Row index out of range");
    return RowRef(ViewHold(), ViewRow(row), &store_->schema());
}

RowRange Dataset::VisibleRows(std::size_t first, std::size_t end) {
    Sync();
    end = std::min(end, ViewSize());
    std::vector<const Row*> rows;
    if (first < end) {
        rows.reserve(end - first);
        for (std::size_t row = first; row < end; ++row)
            rows.push_back(ViewRow(row));
    }
    // An empty range takes no hold, so asking for one never creates a hold.
    return RowRange(rows.empty() ? nullptr : ViewHold(), std::move(rows), &store_->schema());
}

const Row& Dataset::VisibleRowOf(std::size_t row, std::size_t field) {
    Sync();
    if (row >= ViewSize()) throw std::out_of_range("Row index out of range");
    // Both indexes are checked here because ValueAt then reads fields[field] without a range
    // check.
    if (field >= store_->schema().fields.size()) throw std::out_of_range("Field index out of range");
    return *ViewRow(row);
}

std::string Dataset::ValueAt(std::size_t row, std::size_t field) {
    const Row& values = VisibleRowOf(row, field);
    return DisplayValue(store_->schema().fields[field].type, values.Value(field));
}

std::vector<RowRef> Dataset::Rows() {
    Sync();
    std::vector<RowRef> rows;
    rows.reserve(ViewSize());
    // Returning before ViewHold means an empty view makes no hold.
    if (ViewSize() == 0) return rows;
    const std::shared_ptr<const void> hold = ViewHold();
    for (std::size_t i = 0; i < ViewSize(); ++i) rows.push_back(RowRef(hold, ViewRow(i), &store_->schema()));
    return rows;
}

std::uint64_t Dataset::BookmarkAt(std::size_t row) {
    Sync();
    if (row >= ViewSize()) throw std::out_of_range("Row index out of range");
    return ViewRow(row)->Key();
}

bool Dataset::GotoBookmark(std::uint64_t bookmark) {
    CheckBrowseMode();
    Sync();
    // A linear search over the view by key; when the key is not found, the cursor stays where it
    // was.
    for (std::size_t i = 0; i < ViewSize(); ++i)
        if (ViewRow(i)->Key() == bookmark) {
            MoveTo(i);
            bof_ = eof_ = false;
            return true;
        }
    return false;
}

bool Dataset::ShowsBookmark(std::uint64_t bookmark) {
    Sync();
    for (std::size_t i = 0; i < ViewSize(); ++i)
        if (ViewRow(i)->Key() == bookmark)
            return true;
    return false;
}

bool Dataset::Locate(std::string_view field, std::string_view value, LocateOptions options) {
    CheckBrowseMode();
    Sync();
    // An unknown column throws here. The first visible row in view order that matches becomes
    // current.
    std::size_t index = FieldByName(field).index_;
    for (std::size_t i = 0; i < ViewSize(); ++i) {
        std::string_view stored = ViewRow(i)->Value(index);
        bool match = options.partialKey
                         ? (options.caseInsensitive ? text::StartsWithIgnoreCase(stored, value)
                                                    : stored.starts_with(value))
                         : (options.caseInsensitive ? text::EqualsIgnoreCase(stored, value) : stored == value);
        if (match) {
            MoveTo(i);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

std::optional<std::string> Dataset::Lookup(std::string_view keyField, std::string_view keyValue,
                                           std::string_view resultField) {
    Sync();
    std::size_t key = FieldByName(keyField).index_;
    std::size_t result = FieldByName(resultField).index_;
    for (std::size_t i = 0; i < ViewSize(); ++i) {
        const Row* row = ViewRow(i);
        // Compares the stored text exactly, not its display form. The cursor does not move, so no
        // pending edit is posted.
        if (row->Value(key) == keyValue)
            return DisplayValue(store_->schema().fields[result].type, row->Value(result));
    }
    return std::nullopt;
}

// --- sorting and filtering ------------------------------------------------------------------

std::vector<SortColumn> Dataset::Resolve(const std::vector<SortKey>& keys) const {
    // Names are turned into column index and type once, so sorting never looks names up per row.
    // An unknown name throws before any state changes.
    RequireActive();
    std::vector<SortColumn> resolved;
    for (const SortKey& key : keys) {
        auto index = store_->schema().Find(key.field);
        if (!index) throw std::runtime_error("Field '" + key.field + "' not found");
        resolved.push_back({*index, store_->schema().fields[*index].type, key.descending});
    }
    return resolved;
}

void Dataset::AddIndex(std::string name, std::vector<SortKey> keys) {
    if (name.empty() || keys.empty()) throw std::invalid_argument("An index needs a name and a field");
    // Resolved before storing, so a bad field leaves indexes_ unchanged.
    auto resolved = Resolve(keys);
    // Compared before `name` is moved into the map; redefining the index in use sorts the view
    // again at once.
    bool current = name == indexName_;
    indexes_[std::move(name)] = std::move(keys);
    if (current) {
        sort_ = std::move(resolved);
        Rebuild();
    }
}

void Dataset::SetIndexName(std::string_view name) {
    CheckBrowseMode();
    RequireActive();
    std::vector<SortColumn> resolved;
    if (!name.empty()) {
        auto found = indexes_.find(name);
        if (found == indexes_.end()) throw std::runtime_error("Index '" + std::string(name) + "' not found");
        resolved = Resolve(found->second);
    }
    // Synced before sort_ changes, so currentKey_ is up to date and Rebuild keeps the cursor on
    // the same row under the new order.
    Sync();
    sort_ = std::move(resolved);
    indexName_ = std::string(name);
    Rebuild();
}

void Dataset::SetFilter(Filter filter) {
    RequireActive();
    CheckBrowseMode();
    // Bound before it is stored, so if Bind throws the old filter stays. With filtering off, the
    // new filter is only kept for later.
    filter.Bind(store_->schema());
    filter_ = std::move(filter);
    if (filtered_) {
        Rebuild();
        // First's Sync finds the version unchanged, so the view is not built a second time.
        First();
    }
}

void Dataset::SetFiltered(bool on) {
    RequireActive();
    CheckBrowseMode();
    // Turned on again with the same filter, the view is already the filtered one (SetFilter
    // rebuilt it): a second pass over every row would find the same rows.
    const bool changed = on != filtered_;
    filtered_ = on;
    // Filtering switched off needs a rebuild too, so that the hidden rows come back.
    if (changed) Rebuild();
    First();
}

// --- files ----------------------------------------------------------------------------------

namespace {

// Load-change-save under the file's update lock; a missing file is made with `columns` when
// given. Checked under the lock: another writer may have created the file meanwhile.
void Update(const std::filesystem::path& path, const std::vector<FieldDef>* columns,
            const std::function<void(Dataset&)>& change, const SaveOptions& options) {
    // The lock is held from load to save and released when it is destroyed, also when `change` or
    // the save throws.
    files::FileUpdateLock lock(path);
    Dataset dataset;
    // Existence is checked under the lock, so two writers cannot both create the file.
    if (columns != nullptr && !std::filesystem::exists(path))
        dataset.CreateDataSet(*columns);
    else
        dataset.LoadFromFile(path);
    // If `change` throws, nothing is saved.
    change(dataset);
    dataset.SaveToFile(path, options);
}

} // namespace

void UpdateFile(const std::filesystem::path& path, const std::function<void(Dataset&)>& change,
                const SaveOptions& options) {
    Update(path, nullptr, change, options);
}

void UpdateOrCreateFile(const std::filesystem::path& path, const std::vector<FieldDef>& columns,
                        const std::function<void(Dataset&)>& change, const SaveOptions& options) {
    Update(path, &columns, change, options);
}

} // namespace platform::data
