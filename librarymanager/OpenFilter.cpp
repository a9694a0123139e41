#include "OpenFilter.h"

#include "FileTypes.h"

std::string BuildOpenFilter(int fileKind, const std::filesystem::path& iniFileName) {
    const auto extensions = ReadFileTypes(fileKind, iniFileName);
    const std::string masks = JoinFileMask(extensions);
    std::string filter = "All " + FileKindWord(fileKind) + " files (" + masks + ")| " + masks;
    for (const auto& extension : extensions) {
        if (extension.empty())
            continue;
        filter += "|" + extension + " Files (*." + extension + ")|*." + extension;
    }
    return filter;
}
