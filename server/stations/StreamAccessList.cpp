#include "StreamAccessList.h"

#include "AppLog.h"
#include "data/Dataset.h"
#include "files/PathNames.h"
#include "net/ClientAddress.h"

#include <sys/stat.h>

StreamAccessList::StreamAccessList(std::filesystem::path File) : FFile(std::move(File)) {}

bool StreamAccessList::IsAllowed(std::string_view Address) {
    try {
        const auto address = platform::net::ToDottedIPv4(Address);
        std::lock_guard lock(FMutex);
        Refresh();
        switch (FState) {
        case State::Missing:
            return true;
        case State::Unreadable:
            return false;
        case State::Readable:
            return !FExcluded.contains(address) || FIncluded.contains(address);
        }
    } catch (...) {
    }
    return false;
}

std::set<std::string> StreamAccessList::Excluded() {
    std::lock_guard lock(FMutex);
    Refresh();
    return FExcluded;
}

std::set<std::string> StreamAccessList::Included() {
    std::lock_guard lock(FMutex);
    Refresh();
    return FIncluded;
}

void StreamAccessList::Refresh() {
    // The file's name is matched without regard to case, as every open in the program folder.
    const auto file = platform::files::ResolveNoCase(FFile);
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        FState = State::Missing;
        FStamp.reset();
        FExcluded.clear();
        FIncluded.clear();
        return;
    }
    const Stamp stamp{static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec,
                      static_cast<unsigned long long>(info.st_ino), static_cast<long long>(info.st_size)};
    if (FStamp && *FStamp == stamp)
        return;
    FStamp = stamp;
    Load(file);
}

void StreamAccessList::Load(const std::filesystem::path& file) {
    FExcluded.clear();
    FIncluded.clear();
    try {
        platform::data::Dataset table;
        table.LoadFromFile(file);
        const auto ip = table.FieldIndex("IP");
        const auto access = table.FieldIndex("Access");
        if (!ip || !access)
            throw std::runtime_error("access list without IP or Access column");
        for (const auto& row : table.Rows()) {
            // Exact comparisons: a row written "block" is in neither list.
            const auto kind = row.AsString(*access);
            if (kind == "Block")
                FExcluded.insert(row.AsString(*ip));
            else if (kind == "Allow")
                FIncluded.insert(row.AsString(*ip));
        }
        FState = State::Readable;
    } catch (const std::exception&) {
        FExcluded.clear();
        FIncluded.clear();
        FState = State::Unreadable;
        LogMessage("Access list unreadable", "Server");
    }
}
