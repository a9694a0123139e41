#pragma once
// "Remove Missing Files": deletes the catalogue rows whose file is gone, showing its progress
// and honouring pause and cancel between two rows. Nothing is saved here; the removals reach
// the file at the window's next saving point.

#include "ScanProgress.h"
#include "data/Dataset.h"

struct RemovalResult {
    int Removed = 0;
    int Scanned = 0;
    bool Cancelled = false;
};

// Walks `data` from its first row. A cancel stops after the row in hand (what was removed
// stays removed); a full pass ends on the first row again.
RemovalResult RemoveMissingFiles(platform::data::Dataset& data, ScanProgress& progress);

// The scan-progress dialog with its added count captioned "Total Removed" (silent when no Qt
// application runs).
std::unique_ptr<ScanProgress> CreateRemovalProgress();
