#pragma once
// The rows a Dataset and all its clones share. Readers take a snapshot (the list of immutable
// rows itself, shared by every clone that asks), writers change the list under an exclusive
// lock, copying it first when a snapshot of it is out. Every change raises the version, which
// tells each clone to take a new snapshot at its next access.

#include "data/Datapacket.h"
#include "data/DatasetTypes.h"
#include "data/VersionedCache.h"
#include "text/FoldedTexts.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace platform::data {

// The rows in stored order. Rows read from the file own nothing (the list's block keeps them
// alive), so that copying the list changes no reference count per row.
struct RowList {
    std::shared_ptr<const RowBlock> block;
    std::vector<RowPtr> rows;
};
using Values = std::vector<std::optional<std::string>>;

class DatasetStore {
public:
    explicit DatasetStore(Datapacket packet);

    const Schema& schema() const noexcept { return *schema_; }
    const std::shared_ptr<const Schema>& SchemaPtr() const noexcept { return schema_; }
    std::uint64_t Version() const noexcept { return version_.load(std::memory_order_acquire); }

    // The rows in stored order and the version they belong to.
    std::shared_ptr<const RowList> Snapshot(std::uint64_t& version) const;

    // The folded texts of column `field` of `snapshot`, taken at `version`, for searches that
    // ignore case: made at the first such search after each change and shared by every clone.
    std::shared_ptr<const text::FoldedTexts> FoldedColumn(std::size_t field, const RowList& snapshot,
                                                          std::uint64_t version) const;
    // The places in `snapshot.rows` of its rows in the order of `keys` (rows that compare
    // equal keep their stored order): made at the first such sort after each change and
    // shared by every clone.
    std::shared_ptr<const std::vector<std::uint32_t>> SortedOrder(const std::vector<SortColumn>& keys,
                                                                  const RowList& snapshot,
                                                                  std::uint64_t version) const;

    // Adds a row (before the row `beforeKey`, or at the end) and assigns its auto-increment
    // id. Returns the new row's key.
    std::uint64_t Add(Values values, std::optional<std::uint64_t> beforeKey);
    // Replaces the values of the row `key`. Throws when another clone deleted it.
    void Replace(std::uint64_t key, const Values& values);
    void Remove(std::uint64_t key);
    // Removes every row and forgets the change log; the auto-increment counter stays.
    void Clear();

    int ChangeCount() const;
    void MergeChangeLog();
    // Writes the file's bytes to `sink` from the rows as they are now, without holding the
    // lock while the bytes go out; returns how many changes they hold, for MergeWritten once
    // they are stored. Keeping the change log marks the rows inserted since the last merge.
    int Write(bool keepChangeLog, bool declareUtf8, const ByteSink& sink) const;
    void MergeWritten(int changes);

private:
    void Changed();                // under the exclusive lock
    std::vector<RowPtr>& Rows();   // to change, under the exclusive lock
    std::int32_t NextAutoIncrement(); // under the exclusive lock

    std::shared_ptr<const Schema> schema_;
    mutable std::shared_mutex mutex_;
    std::shared_ptr<RowList> rows_;
    mutable std::atomic<bool> snapshotOut_{false}; // rows_ is shared with a reader
    ParamList params_;
    std::unordered_set<std::uint64_t> inserted_;
    int changeCount_ = 0;
    std::uint64_t nextKey_ = 1;
    std::int32_t nextAutoIncrement_ = 1;
    std::int32_t highestAutoIncrement_ = 0;
    std::atomic<std::uint64_t> version_; // never the same for two stores

    mutable VersionedCache<std::size_t, text::FoldedTexts> folded_;
    mutable VersionedCache<std::vector<SortColumn>, std::vector<std::uint32_t>> sorted_;
};

} // namespace platform::data
