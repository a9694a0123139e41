#include "data/DatasetStore.h"

#include "data/DataValue.h"
#include "data/DatasetSortOrder.h"

#include <algorithm>
#include <future>
#include <stdexcept>
#include <system_error>

namespace platform::data {
namespace {
constexpr std::string_view kAutoIncrementParam = "AUTOINCVALUE";
constexpr std::size_t kRowsFoldedInHalves = 20000;

// The texts of `field` in rows [from, to), folded.
text::FoldedTexts FoldRows(const std::vector<RowPtr>& rows, std::size_t field, std::size_t from, std::size_t to) {
    // Room for them all at once: growing a copy of megabytes by steps costs a first search more
    // than counting the bytes (a text seldom folds longer).
    std::size_t bytes = 0;
    for (std::size_t i = from; i < to; ++i)
        bytes += rows[i]->Value(field).size() + 1;
    text::FoldedTexts texts;
    texts.Reserve(to - from, bytes);
    for (std::size_t i = from; i < to; ++i)
        texts.Add(rows[i]->Value(field));
    return texts;
}

// Each store counts its versions from a range of its own, so that a version names one state
// of one table (a cache made from one table is never taken for current on another).
std::uint64_t FirstVersion() noexcept {
    static std::atomic<std::uint64_t> stores{0};
    return (stores.fetch_add(1, std::memory_order_relaxed) + 1) << 32;
}
} // namespace

DatasetStore::DatasetStore(Datapacket packet)
    : schema_(std::move(packet.schema)),
      rows_(std::make_shared<RowList>(RowList{std::move(packet.block), std::move(packet.rows)})),
      params_(std::move(packet.params)), inserted_(std::move(packet.inserted)),
      changeCount_(int(inserted_.size())), highestAutoIncrement_(packet.highestAutoIncrement),
      version_(FirstVersion()) {
    if (!rows_->rows.empty()) nextKey_ = rows_->rows.back()->Key() + 1; // keys rise in stored order
    for (const auto& [name, value] : params_)
        if (name == kAutoIncrementParam) nextAutoIncrement_ = ParseInteger(value).value_or(1);
    if (auto field = schema_->autoIncrementField) {
        // highestAutoIncrement_: a file whose counter lags behind its rows must still never
        // hand out an id twice.
        auto has = std::any_of(params_.begin(), params_.end(),
                               [](const auto& p) { return p.first == kAutoIncrementParam; });
        if (!has) params_.emplace_back(kAutoIncrementParam, std::to_string(nextAutoIncrement_));
    }
}

std::shared_ptr<const RowList> DatasetStore::Snapshot(std::uint64_t& version) const {
    std::shared_lock lock(mutex_);
    snapshotOut_.store(true, std::memory_order_relaxed); // the lock orders it before any writer
    version = Version();
    return rows_;
}

std::shared_ptr<const text::FoldedTexts> DatasetStore::FoldedColumn(std::size_t field, const RowList& snapshot,
                                                                    std::uint64_t version) const {
    return folded_.Get(field, version, [&] {
        const auto& rows = snapshot.rows;
        // A large column is folded in two halves at once, on two cores: a first search of a
        // catalogue is mostly this folding.
        const std::size_t half = rows.size() >= kRowsFoldedInHalves ? rows.size() / 2 : rows.size();
        const auto foldLater = [&] { return FoldRows(rows, field, half, rows.size()); };
        std::future<text::FoldedTexts> later;
        try {
            later = std::async(half < rows.size() ? std::launch::async : std::launch::deferred, foldLater);
        } catch (const std::system_error&) {
            later = std::async(std::launch::deferred, foldLater); // no thread to be had: this one folds all
        }
        auto texts = std::make_shared<text::FoldedTexts>(FoldRows(rows, field, 0, half));
        texts->Append(later.get());
        return texts;
    });
}

std::shared_ptr<const std::vector<std::uint32_t>> DatasetStore::SortedOrder(const std::vector<SortColumn>& keys,
                                                                             const RowList& snapshot,
                                                                             std::uint64_t version) const {
    return sorted_.Get(keys, version, [&] {
        return std::make_shared<const std::vector<std::uint32_t>>(SortOrder(keys, snapshot.rows));
    });
}

void DatasetStore::Changed() { version_.fetch_add(1, std::memory_order_acq_rel); }

std::vector<RowPtr>& DatasetStore::Rows() {
    if (snapshotOut_.load(std::memory_order_relaxed)) {
        // Copying costs no reference count for the rows read from the file.
        rows_ = std::make_shared<RowList>(*rows_);
        snapshotOut_.store(false, std::memory_order_relaxed);
    }
    return rows_->rows;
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
    std::vector<RowPtr>& rows = Rows();
    auto at = rows.end();
    if (beforeKey)
        at = std::find_if(rows.begin(), rows.end(), [&](const RowPtr& r) { return r->Key() == *beforeKey; });
    rows.insert(at, std::move(row));
    inserted_.insert(key);
    ++changeCount_;
    Changed();
    return key;
}

void DatasetStore::Replace(std::uint64_t key, const Values& values) {
    std::unique_lock lock(mutex_);
    auto row = Row::Make(key, values);
    std::vector<RowPtr>& rows = Rows();
    auto at = std::find_if(rows.begin(), rows.end(), [&](const RowPtr& r) { return r->Key() == key; });
    if (at == rows.end()) throw std::runtime_error("Record not found: it was deleted by another user");
    *at = std::move(row);
    ++changeCount_;
    Changed();
}

void DatasetStore::Remove(std::uint64_t key) {
    std::unique_lock lock(mutex_);
    const RowList& current = *rows_;
    auto found = std::find_if(current.rows.begin(), current.rows.end(), [&](const RowPtr& r) { return r->Key() == key; });
    if (found == current.rows.end()) return; // another clone deleted it first
    const auto index = found - current.rows.begin();
    std::vector<RowPtr>& rows = Rows();
    rows.erase(rows.begin() + index);
    inserted_.erase(key);
    ++changeCount_;
    Changed();
}

void DatasetStore::Clear() {
    std::unique_lock lock(mutex_);
    rows_ = std::make_shared<RowList>(); // the block goes with the last snapshot holding it
    snapshotOut_.store(false, std::memory_order_relaxed);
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

int DatasetStore::Write(bool keepChangeLog, bool declareUtf8, const ByteSink& sink) const {
    std::shared_ptr<const RowList> rows;
    ParamList params;
    std::unordered_set<std::uint64_t> inserted;
    int changes = 0;
    {
        std::shared_lock lock(mutex_);
        snapshotOut_.store(true, std::memory_order_relaxed); // the lock orders it before any writer
        rows = rows_;
        params = params_;
        if (keepChangeLog) inserted = inserted_;
        changes = changeCount_;
    }
    WriteDatapacket({*schema_, params, rows->rows, keepChangeLog ? &inserted : nullptr, declareUtf8}, sink);
    return changes;
}

void DatasetStore::MergeWritten(int changes) {
    std::unique_lock lock(mutex_);
    // Changes made through a clone while the file was written are still to be saved.
    changeCount_ = std::max(0, changeCount_ - changes);
    if (changeCount_ == 0)
        inserted_.clear();
}

} // namespace platform::data
