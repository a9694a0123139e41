#pragma once
// The access list as a station's network sink applies it: each IPMan.xml row names exactly one
// address (no wildcard parts); an address is refused when a "Block" row names it and no "Allow"
// row does. The list is read again at an accept when the file changed. A list that exists but
// cannot be read refuses every player and is logged once per change of the file.

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class StreamAccessList {
public:
    explicit StreamAccessList(std::filesystem::path File);

    // May a player from `Address` connect? Never throws; called on the sink's thread.
    bool IsAllowed(std::string_view Address);

    // The rows in force after the last read ("Block" and "Allow", as written in the file).
    std::set<std::string> Excluded();
    std::set<std::string> Included();

private:
    struct Stamp {
        long long modifiedNs = 0;
        unsigned long long inode = 0;
        long long size = 0;
        bool operator==(const Stamp&) const = default;
    };
    enum class State { Missing, Readable, Unreadable };

    void Refresh();
    void Load(const std::filesystem::path& file);

    std::filesystem::path FFile;
    std::mutex FMutex;
    State FState = State::Missing;
    std::optional<Stamp> FStamp;
    std::set<std::string> FExcluded;
    std::set<std::string> FIncluded;
};
