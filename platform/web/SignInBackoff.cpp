#include "web/SignInBackoff.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace platform::web {

namespace {

std::string PairKey(const std::string& address, const std::string& name) {
    return address + ' ' + name;
}

std::string NameKey(const std::string& name) {
    return ' ' + name;
}

// The part of a name its counts are kept under.
std::string Counted(const std::string& name) {
    return name.substr(0, kMaxCountedNameBytes);
}

} // namespace

SignInAttempt::SignInAttempt(SignInBackoff& backoff, std::string address, std::string name, bool countsName)
    : backoff_(&backoff), address_(std::move(address)), name_(std::move(name)), countsName_(countsName) {}

SignInAttempt::SignInAttempt(SignInAttempt&& other) noexcept
    : backoff_(std::exchange(other.backoff_, nullptr)), address_(std::move(other.address_)),
      name_(std::move(other.name_)), countsName_(other.countsName_) {}

SignInAttempt::~SignInAttempt() {
    if (backoff_ != nullptr)
        backoff_->End(address_, name_, countsName_, SignInBackoff::Outcome::Failed);
}

void SignInAttempt::Succeeded() {
    if (backoff_ != nullptr)
        std::exchange(backoff_, nullptr)->End(address_, name_, countsName_, SignInBackoff::Outcome::Succeeded);
}

void SignInAttempt::Unchecked() {
    if (backoff_ != nullptr)
        std::exchange(backoff_, nullptr)->End(address_, name_, countsName_, SignInBackoff::Outcome::Unchecked);
}

std::chrono::seconds SignInBackoff::WaitAfter(unsigned failures, unsigned free) {
    if (failures <= free)
        return std::chrono::seconds(0);
    const unsigned doublings = failures - free - 1;
    if (doublings >= 5)  // 2^5 s is past the longest wait already
        return kLongestSignInWait;
    return std::min(kFirstSignInWait * (1 << doublings), std::chrono::seconds(kLongestSignInWait));
}

std::chrono::milliseconds SignInBackoff::WaitFor(const std::string& address, const std::string& typedName,
                                                 bool known) const {
    const std::string name = Counted(typedName);
    const auto now = clock_.Now();
    std::lock_guard lock(mutex_);
    auto wait = std::max(Left(address, now), Left(PairKey(address, name), now));
    if (!known)
        wait = std::max(wait, Left(NameKey(name), now));
    return wait;
}

std::size_t SignInBackoff::RecordCount() const {
    std::lock_guard lock(mutex_);
    return records_.Size();
}

std::size_t SignInBackoff::RecordKeyBytes() const {
    std::lock_guard lock(mutex_);
    return records_.KeyBytes();
}

std::size_t SignInBackoff::RecordsVisitedForRoom() const {
    std::lock_guard lock(mutex_);
    return visitedForRoom_;
}

SignInTurn SignInBackoff::Begin(const std::string& address, const std::string& typedName, bool known) {
    const std::string name = Counted(typedName);
    const auto now = clock_.Now();
    const std::string pair = PairKey(address, name);
    std::lock_guard lock(mutex_);
    auto wait = std::max(Left(address, now), Left(pair, now));
    if (!known)
        wait = std::max(wait, Left(NameKey(name), now));
    if (wait.count() > 0 || Checking(address) || Checking(pair))
        return {std::nullopt, wait};

    MakeRoom(now);
    before_[pair] = {Remembered(address), Remembered(pair)};
    Fail(address, now, kSignInFailuresWithoutWait);
    Fail(pair, now, kSignInFailuresWithoutWait);
    records_.Find(address)->checking = true;
    records_.Find(pair)->checking = true;
    if (!known)
        Fail(NameKey(name), now, kNameFailuresWithoutWait);
    return {SignInAttempt(*this, address, name, !known), std::chrono::milliseconds(0)};
}

void SignInBackoff::End(const std::string& address, const std::string& name, bool countsName, Outcome outcome) {
    const std::string pair = PairKey(address, name);
    std::lock_guard lock(mutex_);
    auto saved = before_.extract(pair);
    // Nobody else touched the address's and the pair's counts while the attempt was checked
    // (one check at a time each), so what they were before it is what they are without it.
    const Before was = saved ? std::move(saved.mapped()) : Before{};
    switch (outcome) {
    case Outcome::Failed:
        for (const std::string* key : {&address, &pair}) {
            if (Record* record = records_.Find(*key))
                record->checking = false;
        }
        return;
    case Outcome::Succeeded:
        // Only this name from this address starts again: the address's guesses at other
        // names stay counted. The name's owner got in, so its count from everywhere starts
        // again too.
        Restore(address, was.address);
        records_.Erase(pair);
        records_.Erase(NameKey(name));
        return;
    case Outcome::Unchecked:
        Restore(address, was.address);
        Restore(pair, was.pair);
        // Other addresses went on guessing the name meanwhile: only this attempt's count is
        // taken back, and the wait it brought with it.
        if (countsName)
            TakeBackNameFailure(name);
        return;
    }
}

std::optional<SignInBackoff::Record> SignInBackoff::Remembered(const std::string& key) const {
    const Record* record = records_.Find(key);
    return record != nullptr ? std::optional<Record>(*record) : std::nullopt;
}

bool SignInBackoff::Checking(const std::string& key) const {
    const Record* record = records_.Find(key);
    return record != nullptr && record->checking;
}

void SignInBackoff::Restore(const std::string& key, const std::optional<Record>& record) {
    if (record)
        records_.Touch(key) = *record;
    else
        records_.Erase(key);
}

void SignInBackoff::Fail(const std::string& key, Clock::TimePoint now, unsigned free) {
    Record& record = records_.Touch(key);
    // A quiet spell ends the run: only failures in a row count.
    if (record.failures > 0 && now - record.last >= kSignInFailureMemory)
        record.failures = 0;
    ++record.failures;
    record.last = now;
    record.until = now + WaitAfter(record.failures, free);
}

void SignInBackoff::TakeBackNameFailure(const std::string& name) {
    const std::string key = NameKey(name);
    Record* record = records_.Find(key);
    if (record == nullptr)
        return;
    if (record->failures <= 1) {
        records_.Erase(key);
        return;
    }
    --record->failures;
    record->until = record->last + WaitAfter(record->failures, kNameFailuresWithoutWait);
}

std::chrono::milliseconds SignInBackoff::Left(const std::string& key, Clock::TimePoint now) const {
    const Record* record = records_.Find(key);
    if (record == nullptr || record->until <= now)
        return std::chrono::milliseconds(0);
    // Rounded up: a wait shown or honoured as shorter than it is would be refused again.
    return std::chrono::ceil<std::chrono::milliseconds>(record->until - now);
}

void SignInBackoff::MakeRoom(Clock::TimePoint now) {
    // The stalest counts first: those past the memory are forgotten (a few per attempt, which
    // keeps up with the attempts that add them), and at the bound the stalest go whatever
    // their age. An attempt being checked keeps its counts (its end needs them): it is passed
    // over, and there are never more of those than attempts at once.
    constexpr int kStepsPerAttempt = 8;
    for (int step = 0; step < kStepsPerAttempt; ++step) {
        Record* stalest = records_.Stalest();
        if (stalest == nullptr)
            return;
        const bool full = records_.Size() + 3 > kMaxSignInFailureRecords;
        if (!full && now - stalest->last < kSignInFailureMemory)
            return;
        ++visitedForRoom_;
        if (stalest->checking)
            records_.PassOverStalest();
        else
            records_.DropStalest();
    }
}

} // namespace platform::web
