#include "AccessList.h"

#include "AppLog.h"
#include "AppPaths.h"
#include "data/Dataset.h"
#include "files/PathNames.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {

struct AccessRow {
    std::string ip;
    std::string access;
};

// What tells one version of the file from another. The inode changes with every atomic save,
// so a rewrite within one timestamp tick is still seen.
struct FileStamp {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp& o) const noexcept {
        return path == o.path && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

enum class ListState { Missing, Readable, Unreadable };

struct LoadedList {
    ListState state = ListState::Missing;
    std::vector<AccessRow> rows;
};

LoadedList ReadList(const std::filesystem::path& path) {
    LoadedList list;
    try {
        platform::data::Dataset table;
        table.LoadFromFile(path);
        const auto ip = table.FieldIndex("IP");
        const auto access = table.FieldIndex("Access");
        if (!ip || !access)
            throw std::runtime_error("access list without IP or Access column");
        for (const auto& row : table.Rows())
            list.rows.push_back({row.AsString(*ip), row.AsString(*access)});
        list.state = ListState::Readable;
    } catch (const std::exception&) {
        list.rows.clear();
        list.state = ListState::Unreadable;
    }
    return list;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

bool PatternMatches(const std::string& rowIP, std::string_view clientIP) {
    for (int part = 1; part <= 4; ++part) {
        const auto rowPart = GetField(".", rowIP, part);
        const auto trimmedRow = TrimBlanks(rowPart);
        if (trimmedRow == "0")
            continue;
        const auto clientPart = GetField(".", clientIP, part);
        if (trimmedRow != TrimBlanks(clientPart))
            return false;
    }
    return true;
}

bool Decide(const std::vector<AccessRow>& rows, std::string_view clientIP) {
    bool anyAllow = false;
    for (const auto& row : rows) {
        if (row.access != "Allow")
            continue;
        anyAllow = true;
        if (row.ip == clientIP)
            return true;
    }
    for (const auto& row : rows)
        if (row.access == "Block" && row.ip == clientIP)
            return false;
    for (const auto& row : rows)
        if (PatternMatches(row.ip, clientIP))
            return row.access == "Allow";
    return !anyAllow;
}

// The last list read, kept until the file changes; shared by every web thread.
class AccessListCache {
public:
    struct Answer {
        std::shared_ptr<const LoadedList> list = std::make_shared<const LoadedList>();
        bool reportUnreadable = false;
    };

    Answer Current(const std::filesystem::path& path) {
        struct stat info {};
        // Only a name that is not there at all means no list; a link leading nowhere is damaged.
        if (::lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
            return {};
        if (::stat(path.c_str(), &info) != 0)
            info = {};
        FileStamp stamp{path.string(), info.st_dev, info.st_ino, info.st_size, info.st_mtim};
        std::lock_guard lock(mutex_);
        if (!stamp_ || !(*stamp_ == stamp)) {
            list_ = std::make_shared<const LoadedList>(ReadList(path));
            stamp_ = stamp;
        }
        Answer answer{list_, false};
        if (list_->state == ListState::Unreadable && !(reported_ && *reported_ == stamp)) {
            reported_ = stamp;
            answer.reportUnreadable = true;
        }
        return answer;
    }

private:
    std::mutex mutex_;
    std::optional<FileStamp> stamp_;
    std::shared_ptr<const LoadedList> list_;
    std::optional<FileStamp> reported_; // the unreadable version already logged
};

AccessListCache& Cache() {
    static AccessListCache cache;
    return cache;
}

} // namespace

std::string GetField(std::string_view Delimiter, std::string_view Text, int Index) {
    for (int skipped = 1; skipped < Index; ++skipped) {
        const auto at = Delimiter.empty() ? std::string_view::npos : Text.find(Delimiter);
        if (at == std::string_view::npos)
            return {};
        Text.remove_prefix(at + Delimiter.size());
    }
    const auto end = Delimiter.empty() ? std::string_view::npos : Text.find(Delimiter);
    return std::string(Text.substr(0, end));
}

bool IsIPAllowed(std::string_view ClientIP) {
    try {
        const auto path = platform::files::ResolveNoCase(AppPaths().AppPath + "IPMan.xml");
        const auto answer = Cache().Current(path);
        switch (answer.list->state) {
        case ListState::Missing:
            return true;
        case ListState::Unreadable:
            // Logged outside the cache's lock: the log takes locks of its own.
            if (answer.reportUnreadable)
                LogMessage("Access list unreadable", "Server");
            return false;
        case ListState::Readable:
            return Decide(answer.list->rows, ClientIP);
        }
    } catch (...) {
    }
    return false;
}
