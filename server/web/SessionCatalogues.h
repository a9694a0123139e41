#pragma once
// The catalogues and the station table that the web sessions browse. Each file is loaded once
// and shared: a session gets clones (its own cursor, filter and sort over the same rows), so a
// thousand sessions do not hold a thousand copies of a 100,000-row library. A file that changed
// on disk is loaded again for the sessions that start afterwards; a session's own clone keeps
// the rows it started with, so its catalogue never changes under it.

#include "DataFileNotices.h"

#include "data/Dataset.h"
#include "files/FileStamp.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class SessionCatalogues {
public:
    // The tables the sessions open, by the file name under the program folder.
    enum class Table { Audio, Video, Image, Stations };

    // A file that cannot be read is told to `notices` when given.
    explicit SessionCatalogues(std::filesystem::path programFolder,
                               DataFileNotices* notices = nullptr);

    // A new cursor over `table`. A missing or unreadable file gives an empty table with the
    // file's columns (from the program's embedded template), or a closed dataset when the
    // program carries no template. A file that cannot be read is told to the owner.
    platform::data::Dataset Clone(Table table);

private:
    struct Loaded {
        bool tried = false;
        std::optional<platform::files::FileStamp> stamp;  // the file as last looked at; none: missing
        platform::data::Dataset rows;
    };

    void Refresh(Table table, Loaded& loaded);

    std::filesystem::path folder_;
    DataFileNotices* notices_;
    std::mutex mutex_;
    std::map<Table, Loaded> loaded_;
};

// The file name of `table` under the program folder, spelled as the data module opens it.
const char* CatalogueFileName(SessionCatalogues::Table table) noexcept;
