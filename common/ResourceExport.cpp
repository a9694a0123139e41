/*
 * Looks a resource up by category and name, in the program's own table or in a given one, and
 * writes its bytes atomically to the target unless a file is there already, reporting each outcome
 * through the optional callbacks.
 */
#include "ResourceExport.h"

#include "files/AtomicFile.h"
#include "files/PathNames.h"

#include <filesystem>
#include <string_view>

int TResourceExport::Execute() {
    // Reset first, so a failed lookup leaves -1 even after an earlier success.
    ExportedSize = -1;
    // ownTable_ tells a given table apart from none, since a given table may be empty.
    const auto table = ownTable_ ? table_ : platform::resources::ProgramResources();
    const auto bytes = platform::resources::FindResource(table, ResourceCategory, ResourceName);
    if (!bytes) {
        if (OnResourceNotFound)
            OnResourceNotFound(*this);
        return ResourceNotFound;
    }
    ExportedSize = static_cast<int>(bytes->size());

    const auto target = platform::files::ResolveNoCase(ExportFileName);
    std::error_code ec;
    // The size is already set at this point, so TargetExists still reports it.
    if (std::filesystem::exists(target, ec) && !Overwrite) {
        if (OnWriteFileError)
            OnWriteFileError(*this);
        return TargetExists;
    }
    platform::files::WriteFileAtomic(
        target, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (OnSuccess)
        OnSuccess(*this, ExportedSize);
    return Written;
}

bool ExportResource(const std::string& name, const std::string& type, const std::string& target) {
    TResourceExport exporter;
    exporter.ResourceName = name;
    exporter.ResourceCategory = type;
    exporter.ExportFileName = target;
    exporter.Execute();
    return true;
}
