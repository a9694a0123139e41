#include "web/SignInBackoff.h"

#include <algorithm>
#include <utility>

namespace platform::web {

namespace {

std::string PairKey(const std::string& address, const std::string& name) {
    return address + ' ' + name;
}

std::string NameKey(const std::string& name) {
    return ' ' + name;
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

std::chrono::milliseconds SignInBackoff::WaitFor(const std::string& address, const std::string& name,
                                                 bool known) const {
    const auto now = clock_.Now();
    std::lock_guard lock(mutex_);
    auto wait = std::max(Left(address, now), Left(PairKey(address, name), now));
    if (!known)
        wait = std::max(wait, Left(NameKey(name), now));
    return wait;
}

SignInTurn SignInBackoff::Begin(const std::string& address, const std::string& name, bool known) {
    const auto now = clock_.Now();
    const std::string pair = PairKey(address, name);
    std::lock_guard lock(mutex_);
    auto wait = std::max(Left(address, now), Left(pair, now));
    if (!known)
        wait = std::max(wait, Left(NameKey(name), now));
    const auto checking = [&](const std::string& key) {
        const auto found = records_.find(key);
        return found != records_.end() && found->second.checking;
    };
    if (wait.count() > 0 || checking(address) || checking(pair))
        return {std::nullopt, wait};

    if (records_.size() + 3 > kMaxSignInFailureRecords)
        MakeRoom(now);
    Before& before = before_[pair];
    const auto remember = [&](const std::string& key) {
        const auto found = records_.find(key);
        return found == records_.end() ? std::nullopt : std::optional<Record>(found->second);
    };
    before = {remember(address), remember(pair)};
    Fail(address, now, kSignInFailuresWithoutWait);
    Fail(pair, now, kSignInFailuresWithoutWait);
    records_[address].checking = true;
    records_[pair].checking = true;
    if (!known)
        Fail(NameKey(name), now, kNameFailuresWithoutWait);
    return {SignInAttempt(*this, address, name, !known), std::chrono::milliseconds(0)};
}

void SignInBackoff::End(const std::string& address, const std::string& name, bool countsName, Outcome outcome) {
    const std::string pair = PairKey(address, name);
    std::lock_guard lock(mutex_);
    const auto saved = before_.extract(pair);
    switch (outcome) {
    case Outcome::Failed:
        records_[address].checking = false;
        records_[pair].checking = false;
        return;
    case Outcome::Succeeded:
        records_.erase(address);
        records_.erase(pair);
        break;
    case Outcome::Unchecked: {
        // Nobody else touched these two while the attempt was checked, so they go back as they were.
        const Before was = saved ? saved.mapped() : Before{};
        Restore(address, was.address);
        Restore(pair, was.pair);
        break;
    }
    }
    // Other addresses went on guessing the name meanwhile: only this attempt's count is taken back.
    if (countsName)
        TakeBackNameFailure(name);
}

void SignInBackoff::Restore(const std::string& key, const std::optional<Record>& record) {
    if (record)
        records_[key] = *record;
    else
        records_.erase(key);
}

void SignInBackoff::Fail(const std::string& key, Clock::TimePoint now, unsigned free) {
    Record& record = records_[key];
    ++record.failures;
    record.last = now;
    record.until = now + WaitAfter(record.failures, free);
}

void SignInBackoff::TakeBackNameFailure(const std::string& name) {
    const auto found = records_.find(NameKey(name));
    if (found != records_.end() && found->second.failures > 0)
        --found->second.failures;
}

std::chrono::milliseconds SignInBackoff::Left(const std::string& key, Clock::TimePoint now) const {
    const auto it = records_.find(key);
    if (it == records_.end() || it->second.until <= now)
        return std::chrono::milliseconds(0);
    // Rounded up: a wait shown or honoured as shorter than it is would be refused again.
    return std::chrono::ceil<std::chrono::milliseconds>(it->second.until - now);
}

void SignInBackoff::MakeRoom(Clock::TimePoint now) {
    // An attempt being checked keeps its records: its end needs them.
    std::erase_if(records_, [&](const auto& entry) {
        return !entry.second.checking && now - entry.second.last >= kSignInFailureMemory;
    });
    while (records_.size() + 3 > kMaxSignInFailureRecords) {
        const auto stalest = std::min_element(records_.begin(), records_.end(), [](const auto& a, const auto& b) {
            if (a.second.checking != b.second.checking)
                return b.second.checking;
            return a.second.last < b.second.last;
        });
        if (stalest == records_.end() || stalest->second.checking)
            return;
        records_.erase(stalest);
    }
}

} // namespace platform::web
