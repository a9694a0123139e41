#pragma once
// Start-up clean-up of what earlier runs left behind: the stations' temporary stream files in
// TEMP/ and the generated web files ("$..." pages, thumbnails, snapshots) in Files/.

// Never throws; a file that cannot be deleted stays.
void ClearTempMediaFiles();
