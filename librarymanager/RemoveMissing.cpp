#include "RemoveMissing.h"

#include "LibraryCatalogue.h"
#include "ScanProgressDialog.h"

#include <filesystem>

RemovalResult RemoveMissingFiles(platform::data::Dataset& data, ScanProgress& progress) {
    RemovalResult result;
    if (!data.Active())
        return result;
    data.First();
    while (!data.Eof()) {
        bool cancel = progress.CancelRequested();
        bool pause = progress.PauseRequested();
        const std::string fullPath = data.FieldByName("FullPath").AsString();
        if (LibraryFileExists(fullPath)) {
            data.Next();
        } else {
            data.Delete();
            ++result.Removed;
        }
        while (pause && !cancel) {
            progress.ProcessMessages(true);
            cancel = progress.CancelRequested();
            pause = progress.PauseRequested();
        }
        progress.ProcessMessages(false);
        if (cancel) {
            result.Cancelled = true;
            return result;
        }
        ++result.Scanned;
        const auto path = std::filesystem::path(LibraryFilePath(fullPath));
        progress.UpdateProgress(path.parent_path().string(), path.filename().string(),
                                result.Scanned, result.Removed);
        progress.ProcessMessages(false);
    }
    data.First();
    return result;
}

std::unique_ptr<ScanProgress> CreateRemovalProgress() { return CreateCaptionedScanProgress("Total Removed"); }
