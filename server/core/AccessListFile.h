#pragma once
// IPMan.xml as last read, shared by the web access check and the stations' network sinks, each
// of which applies its own matching rule to the same rows. The file is read again only when it
// changed. A name that exists but cannot be read as a list (damaged, half-written, a folder, a
// link leading nowhere, no permission) is "unreadable": it refuses every address and is logged
// as "Access list unreadable" once per change of the file.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct AccessListRow {
    std::string IP;
    std::string Access; // "Allow" or "Block" as written
};

struct AccessListContents {
    enum class State { Missing, Readable, Unreadable };
    State state = State::Missing;
    std::vector<AccessListRow> rows;
};

// The list at `file` (its name matched without regard to case). Never throws: a failure to
// look counts as unreadable.
std::shared_ptr<const AccessListContents> CurrentAccessList(const std::filesystem::path& file);

// IPMan.xml of the program folder.
std::filesystem::path AccessListPath();
// The same, kept per thread while the program folder stays the same.
const std::filesystem::path& CurrentAccessListPath();
