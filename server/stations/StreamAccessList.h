#pragma once
// The access list as a station's network sink applies it: each IPMan.xml row names exactly one
// address (no wildcard parts); an address is refused when a "Block" row names it and no "Allow"
// row does. The rows come from the server's one cached reader of the file, so a change is seen
// at the next accept and an unreadable list refuses every player (logged once per change).

#include "AccessListFile.h"

#include <filesystem>
#include <memory>
#include <mutex>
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
    // Rebuilds the two sets when the reader has a new version of the file.
    void Refresh();

    std::filesystem::path FFile;
    std::mutex FMutex;
    std::shared_ptr<const AccessListContents> FList;
    std::set<std::string> FExcluded;
    std::set<std::string> FIncluded;
};
