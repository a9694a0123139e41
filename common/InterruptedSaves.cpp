#include "InterruptedSaves.h"

#include "files/SaveTemporaries.h"

void RemoveInterruptedSaves(const ProgramPaths& paths, DataFileOwner owner) noexcept {
    const std::filesystem::path folder = paths.AppPath;
    switch (owner) {
    case DataFileOwner::Server:
        platform::files::RemoveInterruptedSaves(folder, {"Audio.xml", "Video.xml", "Image.xml",
                                                         "Users.xml", "Device.xml", "IPMan.xml",
                                                         "Applog.xml", "main.ini"});
        break;
    case DataFileOwner::LibraryManager:
        platform::files::RemoveInterruptedSaves(folder, {"Audio.xml", "Video.xml", "Image.xml"});
        break;
    case DataFileOwner::UserManager:
        platform::files::RemoveInterruptedSaves(folder, {"Users.xml"});
        break;
    }
}
