#pragma once
// Writes an embedded resource of the running program out to a file: the first versions of the
// data files, layout templates and pictures that the programs carry inside themselves.

#include "resources/EmbeddedResource.h"

#include <functional>
#include <span>
#include <string>

class TResourceExport {
public:
    enum Result : int { Written = 0, ResourceNotFound = 1, ResourceNotLoaded = 2, TargetExists = 4 };

    using TNotifyEvent = std::function<void(TResourceExport& sender)>;
    using TOnSuccessExportFile = std::function<void(TResourceExport& sender, int BytesWritten)>;

    TResourceExport() = default;
    // Looks resources up in `table` instead of the running program's own (tests).
    explicit TResourceExport(std::span<const platform::resources::EmbeddedResource> table)
        : table_(table), ownTable_(true) {}

    std::string ResourceName;
    std::string ResourceCategory;
    std::string ExportFileName;
    bool Overwrite = false;
    TNotifyEvent OnResourceNotFound;
    TNotifyEvent OnLoadResourceError;
    TNotifyEvent OnWriteFileError;
    TOnSuccessExportFile OnSuccess;

    // Size of the resource found by the last Execute; -1 before any and when none was found.
    int ExportedSize = -1;

    // Writes the resource to ExportFileName. Returns a Result; throws std::system_error when the
    // target cannot be written.
    int Execute();

private:
    std::span<const platform::resources::EmbeddedResource> table_;
    bool ownTable_ = false;
};

// Exports the named resource to `target` unless a file of that name (ignoring case) exists.
// Always true; the callers test for the target themselves. A target that cannot be written
// throws std::system_error.
bool ExportResource(const std::string& name, const std::string& type, const std::string& target);
