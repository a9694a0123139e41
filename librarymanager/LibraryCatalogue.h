#pragma once
// The catalogue the library manager has open: one of Audio.xml, Video.xml and Image.xml in the
// program folder, held in a dataset whose changes reach the file at the window's saving points.

#include "data/Dataset.h"

#include <filesystem>
#include <string>

// "Audio.xml", "Video.xml", "Image.xml" by media kind.
std::string CatalogueFileName(int fileKind);
// What "Search Computer" leaves out by default: 100 KB audio, 1000 KB video, 30 KB images.
int SearchMinimumKB(int fileKind);

// Does the file a catalogue row names exist? Paths stored with "\" are read as well, and the
// name is matched without regard to case.
bool LibraryFileExists(const std::string& storedPath);
// The path to open for a catalogue row (the existing spelling when one exists).
std::filesystem::path LibraryFilePath(const std::string& storedPath);

class LibraryCatalogue {
public:
    platform::data::Dataset& Data() noexcept { return FData; }
    bool Active() const noexcept { return FData.Active(); }
    const std::filesystem::path& FileName() const noexcept { return FFileName; }

    // Closes what is open and opens the kind's catalogue in `appPath`, first exporting the
    // embedded template when the file is missing. False (and closed) when there is still no
    // file; an export that cannot write, or a file that cannot be read, throws.
    bool Open(int fileKind, const std::filesystem::path& appPath);
    void Close() noexcept;

    // Writes the open catalogue to its file when it holds unsaved changes; true when it did.
    bool Save();
    // Empties the catalogue. The dataset does not count that as a change, so it is remembered
    // here: otherwise the rows would come back at the next start.
    void EmptyAll();

    // The stored path of the current row ("" without one).
    std::string CurrentFullPath();

private:
    platform::data::Dataset FData;
    std::filesystem::path FFileName;
    bool FEmptied = false;
};
