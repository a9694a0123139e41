#include "data/DatasetStore.h"

#include "data/DataValue.h"

#include <algorithm>
#include <stdexcept>

namespace platform::data {
namespace {
constexpr std::string_view kAutoIncrementParam = "AUTOINCVALUE";
}

DatasetStore::DatasetStore(Datapacket packet)
    : schema_(std::move(packet.schema)), rows_(std::move(packet.rows)),
      params_(std::move(packet.params)), inserted_(std::move(packet.inserted)),
      changeCount_(int(inserted_.size())) {
    for (const RowPtr& row : rows_) nextKey_ = std::max(nextKey_, row->Key() + 1);
    for (const auto& [name, value] : params_)
        if (name == kAutoIncrementParam) nextAutoIncrement_ = ParseInteger(value).value_or(1);
    if (auto field = schema_->autoIncrementField) {
        // A file whose counter lags behind its rows must still never hand out an id twice.
        for (const RowPtr& row : rows_)
            highestAutoIncrement_ = std::max(highestAutoIncrement_, ParseInteger(row->Value(*field)).value_or(0));
        auto has = std::any_of(params_.begin(), params_.end(),
                               [](const auto& p) { return p.first == kAutoIncrementParam; });
        if (!has) params_.emplace_back(kAutoIncrementParam, std::to_string(nextAutoIncrement_));
    }
}

std::shared_ptr<const RowList> DatasetStore::Snapshot(std::uint64_t& version) const {
    std::shared_lock lock(mutex_);
    std::lock_guard cacheLock(snapshotMutex_);
    if (!snapshot_) snapshot_ = std::make_shared<const RowList>(rows_);
    version = Version();
    return snapshot_;
}

void DatasetStore::Changed() {
    snapshot_.reset();
    version_.fetch_add(1, std::memory_order_acq_rel);
}

std::int32_t DatasetStore::NextAutoIncrement() {
    std::int32_t id = std::max(nextAutoIncrement_, highestAutoIncrement_ + 1);
    nextAutoIncrement_ = id + 1;
    highestAutoIncrement_ = id;
    for (auto& [name, value] : params_)
        if (name == kAutoIncrementParam) value = std::to_string(nextAutoIncrement_);
    return id;
}

std::uint64_t DatasetStore::Add(Values values, std::optional<std::uint64_t> beforeKey) {
    std::unique_lock lock(mutex_);
    if (auto field = schema_->autoIncrementField) values[*field] = std::to_string(NextAutoIncrement());
    std::uint64_t key = nextKey_++;
    auto row = Row::Make(key, values);
    auto at = rows_.end();
    if (beforeKey)
        at = std::find_if(rows_.begin(), rows_.end(), [&](const RowPtr& r) { return r->Key() == *beforeKey; });
    rows_.insert(at, std::move(row));
    inserted_.insert(key);
    ++changeCount_;
    Changed();
    return key;
}

void DatasetStore::Replace(std::uint64_t key, const Values& values) {
    std::unique_lock lock(mutex_);
    auto at = std::find_if(rows_.begin(), rows_.end(), [&](const RowPtr& r) { return r->Key() == key; });
    if (at == rows_.end()) throw std::runtime_error("Record not found: it was deleted by another user");
    *at = Row::Make(key, values);
    ++changeCount_;
    Changed();
}

void DatasetStore::Remove(std::uint64_t key) {
    std::unique_lock lock(mutex_);
    auto at = std::find_if(rows_.begin(), rows_.end(), [&](const RowPtr& r) { return r->Key() == key; });
    if (at == rows_.end()) return; // another clone deleted it first
    rows_.erase(at);
    inserted_.erase(key);
    ++changeCount_;
    Changed();
}

void DatasetStore::Clear() {
    std::unique_lock lock(mutex_);
    rows_.clear();
    inserted_.clear();
    changeCount_ = 0;
    Changed();
}

int DatasetStore::ChangeCount() const {
    std::shared_lock lock(mutex_);
    return changeCount_;
}

void DatasetStore::MergeChangeLog() {
    std::unique_lock lock(mutex_);
    inserted_.clear();
    changeCount_ = 0;
}

std::string DatasetStore::Write(bool keepChangeLog) {
    if (!keepChangeLog) MergeChangeLog();
    std::shared_lock lock(mutex_);
    return WriteDatapacket(*schema_, params_, rows_, keepChangeLog ? &inserted_ : nullptr);
}

} // namespace platform::data
