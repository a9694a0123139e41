#include "AccessListFile.h"

#include "AppLog.h"
#include "AppPaths.h"
#include "data/Dataset.h"
#include "files/CachedNoCasePath.h"
#include "files/FileStamp.h"

#include <map>
#include <mutex>
#include <optional>

namespace {

using State = AccessListContents::State;

AccessListContents ReadList(const std::filesystem::path& path) {
    AccessListContents list;
    try {
        platform::data::Dataset table;
        table.LoadFromFile(path);
        const auto ip = table.FieldIndex("IP");
        const auto access = table.FieldIndex("Access");
        if (!ip || !access)
            throw std::runtime_error("access list without IP or Access column");
        for (const auto& row : table.Rows())
            list.rows.push_back({row.AsString(*ip), row.AsString(*access)});
        list.state = State::Readable;
    } catch (const std::exception&) {
        list.rows.clear();
        list.state = State::Unreadable;
    }
    return list;
}

// One cached version per file.
class AccessListCache {
public:
    struct Answer {
        std::shared_ptr<const AccessListContents> list;
        bool reportUnreadable = false;
    };

    // `file` is the name as the program spells it; the file's own name may differ in case.
    Answer Current(const std::filesystem::path& file) {
        bool folderUnchanged = false;
        // Each thread keeps its own: web requests on several cores would otherwise all take
        // one lock for the name on every request.
        thread_local platform::files::CachedNoCasePath names;
        const auto path = names.Resolve(file, &folderUnchanged);
        if (folderUnchanged && KnownMissing(path))
            return {Missing(), false};  // no entry can have come into the folder since
        const auto stamp = platform::files::FileStamp::Of(path);
        std::lock_guard lock(mutex_);
        auto& entry = entries_.try_emplace(path.native()).first->second;
        entry.missing = false;
        if (!stamp) {
            // No file behind the name: missing, unless the name itself is there (a link that
            // leads nowhere), which must not open the server.
            if (!platform::files::NameExists(path)) {
                entry = {};
                entry.missing = true;
                return {Missing(), false};
            }
            if (entry.stamp || !entry.list || entry.list->state != State::Unreadable)
                entry = {}; // it has just become a name that leads nowhere
            return Unreadable(entry, std::nullopt);
        }
        if (!entry.list || !entry.stamp || !(*entry.stamp == *stamp)) {
            entry.list = std::make_shared<const AccessListContents>(ReadList(path));
            entry.stamp = stamp;
            entry.reported = false;
        }
        if (entry.list->state == State::Unreadable)
            return Unreadable(entry, stamp);
        return {entry.list, false};
    }

private:
    struct Entry {
        std::optional<platform::files::FileStamp> stamp;
        std::shared_ptr<const AccessListContents> list;
        bool reported = false; // this version's unreadability was logged
        bool missing = false;  // no name was there when last looked at
    };

    bool KnownMissing(const std::filesystem::path& path) {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(path.native());
        return found != entries_.end() && found->second.missing;
    }

    static std::shared_ptr<const AccessListContents> Missing() {
        static const auto missing = std::make_shared<const AccessListContents>();
        return missing;
    }

    static Answer Unreadable(Entry& entry, std::optional<platform::files::FileStamp> stamp) {
        if (!entry.list || entry.list->state != State::Unreadable) {
            auto list = std::make_shared<AccessListContents>();
            list->state = State::Unreadable;
            entry.list = std::move(list);
        }
        entry.stamp = stamp;
        const bool report = !entry.reported;
        entry.reported = true;
        return {entry.list, report};
    }

    std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> entries_;
};

AccessListCache& Cache() {
    static AccessListCache cache;
    return cache;
}

} // namespace

std::shared_ptr<const AccessListContents> CurrentAccessList(const std::filesystem::path& file) {
    AccessListCache::Answer answer;
    try {
        answer = Cache().Current(file);
    } catch (...) {
        auto list = std::make_shared<AccessListContents>();
        list->state = State::Unreadable;
        return list;
    }
    // Logged outside the cache's lock: the log takes locks of its own.
    if (answer.reportUnreadable)
        LogMessage("Access list unreadable", "Server");
    return answer.list;
}

std::filesystem::path AccessListPath() {
    return AppPaths().AppPath + "IPMan.xml";
}

const std::filesystem::path& CurrentAccessListPath() {
    // Made again only when the program folder is another: every web request looks here.
    thread_local std::string folder;
    thread_local std::filesystem::path file;
    const std::string& now = AppPaths().AppPath;
    if (file.empty() || now != folder) {
        folder = now;
        file = AccessListPath();
    }
    return file;
}
