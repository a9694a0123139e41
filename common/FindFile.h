#pragma once
// The folder scanner: fills a media catalogue from a folder (and, when asked, its
// subfolders), or only lists the paths that match a mask.

#include "ID3v2.h"
#include "ProbeAhead.h"
#include "ScanProgress.h"
#include "data/Dataset.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

enum class TFileAttrKind { ffaReadOnly, ffaHidden, ffaSysFile, ffaVolumeID, ffaDirectory, ffaArchive, ffaAnyFile };
using TFileAttr = std::set<TFileAttrKind>;

// The settings of one scan, for callers that prepare several.
struct SearchOptionRecord {
    std::string Path;
    std::string ProgressLabel;
    bool InSubFolders = false;
    std::int32_t FileKind = 0; // 0 audio, 1 video, 2 image
    std::int32_t MinSizeKB = 0;
};

class TFindFile {
public:
    enum Kind : std::int32_t { kAudio = 0, kVideo = 1, kImage = 2 };

    TFindFile();

    // Scans Path with the masks of FileMask into DataSet; the returned list stays empty.
    // Errors of the video and image adders and of the dataset reach the caller.
    const std::vector<std::string>& Execute();
    // Adds the chosen files (all taken to lie in the folder of the first), with the progress
    // window and without a size limit; errors are passed over file by file.
    void AddFiles(const std::vector<std::string>& paths);
    // Adds one file without window or size limit; errors are passed over.
    void AddFile(const std::string& path);

    // The paths of all entries matching FileMask under Path (list mode).
    const std::vector<std::string>& ListFiles();
    // Adds the entries of `folder` (ending in "/") matching FileMask, and of its subfolders.
    void CollectFiles(const std::string& folder);

    // The adders: file name, size in bytes as decimal text, folder ending in "/".
    void AddAudioFile(const std::string& name, const std::string& size, const std::string& folder);
    void AddVideoFile(const std::string& name, const std::string& size, const std::string& folder);
    void AddImageFile(const std::string& name, const std::string& size, const std::string& folder);

    // Takes `value` when it names an existing folder other than the current Path, kept as an
    // absolute path without "." and ".." parts and with a trailing "/".
    void SetPath(const std::string& value);
    const std::string& Path() const noexcept { return FPath; }

    TFileAttr FileAttr{TFileAttrKind::ffaAnyFile};
    bool InSubFolders = false;
    bool Pause = false;
    bool Cancel = false;
    bool CheckDupes = true;
    bool PauseAvailable = true;
    std::string ProgressLabel;
    std::string FileMask = "*.*";
    std::string Category;

    platform::data::Dataset* DataSet = nullptr; // owned by the caller, opened by the caller
    std::int32_t FileKind = kAudio;
    std::int32_t MinSizeKB = 0;
    std::int32_t ScannedCount = 0;
    std::int32_t AddedCount = 0;
    // Files left out because their path is not valid UTF-8 or holds characters a catalogue file
    // cannot carry (it could not be stored and opened again): how many, and the first
    // kNamedUnstorable of them with their odd bytes and control characters escaped.
    static constexpr std::size_t kNamedUnstorable = 5;
    std::int32_t UnstorableCount = 0;
    std::vector<std::string> UnstorableNames;
    // Files left out because their path is longer than the catalogue's path column holds (it
    // would be stored cut, so the row could not open its file and a rescan would add it again):
    // how many, and the first kNamedUnstorable of them.
    std::int32_t LongPathCount = 0;
    std::vector<std::string> LongPathNames;
    // What the user is told about the files of both kinds; empty when there were none.
    std::string UnstorableReport() const;
    // Files of the scanned folders left out by the scan's settings: those no mask of FileMask
    // picks (hidden files and folders aside), and those the masks pick of MinSizeKB or less.
    std::int32_t OtherTypeCount = 0;
    std::int32_t TooSmallCount = 0;
    // The scan's closing line: how many files it added and how many it left out for their type
    // and for their size, with the types and the size it took.
    std::string SummaryLine() const;

    // Makes the progress window of Execute and AddFiles.
    ScanProgressFactory ProgressFactory = CreateSilentScanProgress;

private:
    struct Entry {
        std::string name;
        std::uint64_t size = 0;
        bool isFolder = false;
        bool isLink = false;
        bool sized = false; // size read (only entries that a mask picks are)
        bool isRegular = false; // a FIFO, socket or device is never opened
    };

    std::vector<Entry> ListFolder(const std::string& folder) const;
    std::vector<const Entry*> SelectEntries(const std::string& folder, std::vector<Entry>& listing,
                                            const std::string& mask, unsigned attributeMask) const;
    void ScanFolder(const std::string& folder);
    void OfferProbes(const std::string& folder, const std::vector<const Entry*>& handled, std::size_t& next);
    EnumVid ProbeOutline(const std::string& fullPath);
    bool TakeRequests(); // true when cancelled
    void CountOtherTypes(const std::vector<Entry>& listing);
    void AddOfKind(const std::string& name, const std::string& size, const std::string& folder);
    bool IsDuplicate(const std::string& fullPath);
    bool KnownAlready(const std::string& fullPath); // the duplicate test without side effects
    void MakeKnownPaths();
    bool IsStorableName(const std::string& name, const std::string& folder);
    std::optional<std::size_t> PathWidth() const; // characters the path column holds
    void NoteAdded(const std::string& storedPath); // after the row's post
    unsigned AttributeMask() const;

    std::string FPath;
    std::size_t FLongPathWidth = 0; // the path column's width when a path was too long for it
    std::vector<std::string> FResultList;
    std::vector<std::string> FMaskList;
    TID3v2 FID3v2;
    ScanProgress* FProgressForm = nullptr; // the window while a scan runs
    std::unique_ptr<ProbeAhead> FProbes;    // the probes ahead of the adders while a scan runs

    // The FullPath of every row, so that the duplicate test of each file needs no pass over the
    // table; current while DataSet stays at `generation`.
    struct KnownPaths {
        const platform::data::Dataset* of = nullptr;
        std::uint64_t generation = 0;
        std::unordered_set<std::string> paths;
    };
    KnownPaths FKnownPaths;
};
