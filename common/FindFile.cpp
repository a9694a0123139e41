#include "FindFile.h"

#include "MediaProbe.h"
#include "data/Datapacket.h"
#include "files/FileDescriptor.h"
#include "files/Wildcard.h"
#include "text/Encoding.h"

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The attribute values of the old file listing.
constexpr unsigned kAttrHidden = 2;
constexpr unsigned kAttrDirectory = 16;
constexpr unsigned kAttrValues[] = {1, 2, 4, 8, 16, 32, 63};

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::vector<std::string> SplitMasks(const std::string& masks) {
    std::vector<std::string> list;
    std::size_t start = 0;
    while (start <= masks.size()) {
        const std::size_t end = std::min(masks.find(';', start), masks.size());
        if (end > start)
            list.push_back(masks.substr(start, end - start));
        start = end + 1;
    }
    return list;
}

// The size of `path` when it is a regular file that can be opened for reading. The type is
// checked before opening and the open does not block, so a FIFO named like a media file (which
// would wait for a writer for ever), a socket or a device is passed over.
std::optional<std::uint64_t> ReadableFileSize(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const platform::files::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

// Clears the scanner's pointer to its progress window when the scan ends, however it ends.
class ProgressScope {
public:
    ProgressScope(ScanProgress*& slot, ScanProgress* progress) : slot_(slot) { slot_ = progress; }
    ~ProgressScope() { slot_ = nullptr; }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    ScanProgress*& slot_;
};

// Ends the probes ahead when the scan ends, however it ends, before the window goes.
class ProbesScope {
public:
    explicit ProbesScope(std::unique_ptr<ProbeAhead>& probes) : probes_(probes) {}
    ~ProbesScope() { probes_.reset(); }
    ProbesScope(const ProbesScope&) = delete;
    ProbesScope& operator=(const ProbesScope&) = delete;

private:
    std::unique_ptr<ProbeAhead>& probes_;
};

// A path for the user to read: bytes that are not UTF-8 and control characters as "\xHH".
std::string ShownName(const std::string& path) {
    std::string shown;
    for (const char c : platform::text::EscapeInvalidUtf8(path)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            shown += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown;
}

// Files probed ahead of the adders at most: enough to keep the workers busy while the scan
// makes rows, few enough that a cancel waits for little.
constexpr std::size_t kProbesAhead = 16;

} // namespace

TFindFile::TFindFile() {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (!error)
        FPath = WithTrailingSlash(current.string());
}

void TFindFile::SetPath(const std::string& value) {
    std::error_code error;
    if (value.empty() || value == FPath || !fs::is_directory(value, error))
        return;
    // Other programs read the rows, and a rescan compares paths as text: the folder is kept in
    // one absolute spelling, whatever the current folder and however it was typed.
    const fs::path absolute = fs::absolute(value, error);
    if (!error)
        FPath = WithTrailingSlash(absolute.lexically_normal().string());
}

unsigned TFindFile::AttributeMask() const {
    unsigned mask = 0;
    for (const auto kind : FileAttr)
        mask |= kAttrValues[static_cast<int>(kind)];
    return mask;
}

// One listing of `folder`: "." and ".." first as the old listing gave them, then its entries
// in the file system's order, their kinds as the directory gives them. Sizes are left for
// SelectEntries, so that only the entries a mask picks cost a stat. A folder that cannot be
// listed gives nothing.
std::vector<TFindFile::Entry> TFindFile::ListFolder(const std::string& folder) const {
    std::vector<Entry> entries;
    std::error_code error;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error)
        return entries;
    entries.push_back(Entry{".", 0, true, false, true});
    entries.push_back(Entry{"..", 0, true, false, true});
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        Entry entry;
        entry.name = it->path().filename().string();
        std::error_code typeError;
        entry.isLink = it->is_symlink(typeError);
        entry.isFolder = it->is_directory(typeError);
        entry.sized = entry.isFolder;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The entries of `listing` that match `mask` and pass the attribute mask, in listing order,
// with their sizes. Hidden means a name starting with "." other than "." and ".."; there is
// no system attribute.
std::vector<const TFindFile::Entry*> TFindFile::SelectEntries(const std::string& folder, std::vector<Entry>& listing,
                                                              const std::string& mask, unsigned attributeMask) const {
    std::vector<const Entry*> selected;
    for (auto& entry : listing) {
        const bool hidden = entry.name.starts_with('.') && entry.name != "." && entry.name != "..";
        if ((hidden && !(attributeMask & kAttrHidden)) || (entry.isFolder && !(attributeMask & kAttrDirectory)))
            continue;
        if (!platform::files::MatchesMask(entry.name, mask))
            continue;
        if (!entry.sized) {
            // Only a regular file is ever opened: a FIFO named like a media file would wait for a
            // writer for ever.
            struct stat info {};
            entry.isRegular = ::stat((folder + entry.name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
            entry.size = entry.isRegular ? static_cast<std::uint64_t>(info.st_size) : 0;
            entry.sized = true;
        }
        selected.push_back(&entry);
    }
    return selected;
}

void TFindFile::CountOtherTypes(const std::vector<Entry>& listing) {
    for (const auto& entry : listing) {
        if (entry.isFolder || entry.name.starts_with('.'))
            continue;
        const bool picked = std::any_of(FMaskList.begin(), FMaskList.end(), [&](const std::string& mask) {
            return platform::files::MatchesMask(entry.name, mask);
        });
        if (!picked)
            ++OtherTypeCount;
    }
}

bool TFindFile::TakeRequests() {
    Cancel = FProgressForm->CancelRequested();
    Pause = FProgressForm->PauseRequested();
    while (Pause && !Cancel) {
        FProgressForm->ProcessMessages(true);
        Cancel = FProgressForm->CancelRequested();
        Pause = FProgressForm->PauseRequested();
    }
    return Cancel;
}

void TFindFile::ScanFolder(const std::string& folder) {
    // One listing serves every mask and the walk into the subfolders.
    std::vector<Entry> listing = ListFolder(folder);
    std::vector<const Entry*> handled;
    for (const auto& mask : FMaskList) {
        const auto selected = SelectEntries(folder, listing, mask, AttributeMask());
        handled.insert(handled.end(), selected.begin(), selected.end());
    }
    CountOtherTypes(listing);
    std::size_t offered = 0;
    for (std::size_t i = 0; i < handled.size(); ++i) {
        const Entry& entry = *handled[i];
        OfferProbes(folder, handled, offered);
        if (TakeRequests())
            return;
        ++ScannedCount;
        FProgressForm->UpdateProgress(folder, entry.name, ScannedCount, AddedCount);
        if (entry.isRegular && static_cast<std::int64_t>(entry.size) > std::int64_t{MinSizeKB} * 1024) {
            AddOfKind(entry.name, std::to_string(entry.size), folder);
            if (FProbes)
                FProbes->Forget(folder + entry.name); // not taken: a duplicate, or a failed adder
        } else if (entry.isRegular) {
            ++TooSmallCount;
        }
        FProgressForm->ProcessMessages(false);
    }
    if (!InSubFolders)
        return;
    for (const Entry* entry : SelectEntries(folder, listing, "*.*", kAttrDirectory)) {
        // Links to folders are not followed: a link back up the tree would never end.
        if (entry->isFolder && !entry->isLink && entry->name != "." && entry->name != "..")
            ScanFolder(folder + entry->name + "/");
        FProgressForm->ProcessMessages(false);
        Cancel = Cancel || FProgressForm->CancelRequested();
        if (Cancel)
            return;
    }
}

// Keeps the probes of the next files of this folder that will reach a probing adder running
// ahead of the scan, as far as the window allows. `next` is the first entry not yet offered.
// Only what the size test lets through is offered: anything but a regular file (a FIFO, a
// device) has no size and is never opened here.
void TFindFile::OfferProbes(const std::string& folder, const std::vector<const Entry*>& handled, std::size_t& next) {
    if (!FProbes)
        return;
    for (; next < handled.size(); ++next) {
        const Entry& entry = *handled[next];
        if (!entry.isRegular || static_cast<std::int64_t>(entry.size) <= std::int64_t{MinSizeKB} * 1024)
            continue;
        const std::string fullPath = folder + entry.name;
        if (KnownAlready(fullPath))
            continue;
        if (!FProbes->Offer(fullPath))
            return;
    }
}

EnumVid TFindFile::ProbeOutline(const std::string& fullPath) {
    return FProbes ? FProbes->Take(fullPath) : ProbeMediaOutline(fullPath);
}

const std::vector<std::string>& TFindFile::Execute() {
    FMaskList = SplitMasks(FileMask);
    const std::unique_ptr<ScanProgress> progress = ProgressFactory();
    progress->SetHeading(ProgressLabel);
    progress->SetPauseAvailable(PauseAvailable);
    progress->Show();
    const ProgressScope scope(FProgressForm, progress.get());
    if (FileKind == kAudio || FileKind == kVideo) // the kinds whose adders probe
        FProbes = std::make_unique<ProbeAhead>(
            [](const std::string& path) { return OutlineFromHeaders(path); },
            [](const std::string& path) { return ProbeMediaOutline(path); }, ProbeAhead::DefaultWorkers(),
            kProbesAhead);
    const ProbesScope probes(FProbes);
    FResultList.clear();
    ScanFolder(FPath);
    return FResultList;
}

void TFindFile::AddFiles(const std::vector<std::string>& paths) {
    if (paths.empty())
        return;
    const std::unique_ptr<ScanProgress> progress = ProgressFactory();
    progress->Show();
    const ProgressScope scope(FProgressForm, progress.get());
    const std::string folder = WithTrailingSlash(fs::path(paths.front()).parent_path().string());
    for (const auto& path : paths) {
        if (TakeRequests())
            break;
        ++ScannedCount;
        try {
            const std::string name = fs::path(path).filename().string();
            const auto size = ReadableFileSize(folder + name);
            FProgressForm->UpdateProgress(folder, name, ScannedCount, AddedCount);
            if (size)
                AddOfKind(name, std::to_string(*size), folder);
        } catch (const std::exception&) {
            // One file that cannot be read or added does not stop the others.
        }
        FProgressForm->ProcessMessages(false);
    }
}

void TFindFile::AddFile(const std::string& path) {
    try {
        const fs::path file(path);
        if (const auto size = ReadableFileSize(path))
            AddOfKind(file.filename().string(), std::to_string(*size),
                      WithTrailingSlash(file.parent_path().string()));
    } catch (const std::exception&) {
        // Passed over as the callers expect: the file is simply not added.
    }
}

const std::vector<std::string>& TFindFile::ListFiles() {
    FResultList.clear();
    CollectFiles(FPath);
    return FResultList;
}

void TFindFile::CollectFiles(const std::string& folder) {
    std::vector<Entry> listing = ListFolder(folder);
    for (const Entry* entry : SelectEntries(folder, listing, FileMask, AttributeMask()))
        FResultList.push_back(folder + entry->name);
    if (!InSubFolders)
        return;
    for (const Entry* entry : SelectEntries(folder, listing, "*.*", kAttrDirectory)) {
        if (entry->isFolder && !entry->isLink && entry->name != "." && entry->name != "..")
            CollectFiles(folder + entry->name + "/");
    }
}

std::optional<std::size_t> TFindFile::PathWidth() const {
    if (DataSet == nullptr || !DataSet->Active())
        return std::nullopt;
    const auto column = DataSet->FieldIndex("FullPath");
    if (!column)
        return std::nullopt; // the adder fails on the missing column as it always did
    const auto width = DataSet->FieldDefAt(*column).width;
    return width ? std::optional<std::size_t>(static_cast<std::size_t>(*width)) : std::nullopt;
}

bool TFindFile::IsStorableName(const std::string& name, const std::string& folder) {
    const std::string path = folder + name;
    if (!platform::data::IsStorableText(path)) {
        ++UnstorableCount;
        if (UnstorableNames.size() < kNamedUnstorable)
            UnstorableNames.push_back(ShownName(path));
        return false;
    }
    if (const auto width = PathWidth(); width && platform::text::Utf8Length(path) > *width) {
        ++LongPathCount;
        FLongPathWidth = *width;
        if (LongPathNames.size() < kNamedUnstorable)
            LongPathNames.push_back(path);
        return false;
    }
    return true;
}

namespace {

// One paragraph of the report: the count, why, and the first names.
std::string LeftOutParagraph(std::int32_t count, const std::vector<std::string>& names, const std::string& reason,
                             const std::string& remedy) {
    std::string report = std::to_string(count) + (count == 1 ? " file was" : " files were") +
                         " left out because " + reason + ". " + remedy + " " + (count == 1 ? "it" : "them") +
                         " and add again:";
    for (const auto& name : names)
        report += "\n" + name;
    if (static_cast<std::size_t>(count) > names.size())
        report += "\n...";
    return report;
}

} // namespace

std::string TFindFile::SummaryLine() const {
    const auto files = [](std::int32_t count) { return std::to_string(count) + (count == 1 ? " file" : " files"); };
    std::string types;
    for (const auto& mask : SplitMasks(FileMask))
        types += (types.empty() ? "" : " ") + mask;
    return "The scan added " + files(AddedCount) + ". It left out " + files(OtherTypeCount) +
           " of other types than " + types + " and " + files(TooSmallCount) + " of " +
           std::to_string(MinSizeKB) + " KB or less. The types are set under File Types, the "
           "smallest size in the search.";
}

std::string TFindFile::UnstorableReport() const {
    std::string report;
    if (UnstorableCount > 0)
        report = LeftOutParagraph(UnstorableCount, UnstorableNames, "the name is not valid UTF-8 or holds characters a catalogue cannot store",
                                       "Rename");
    if (LongPathCount > 0)
        report += (report.empty() ? "" : "\n\n") +
                  LeftOutParagraph(LongPathCount, LongPathNames,
                                   "the path is longer than " + std::to_string(FLongPathWidth) + " characters",
                                   "Move or rename");
    return report;
}

void TFindFile::AddOfKind(const std::string& name, const std::string& size, const std::string& folder) {
    if (!IsStorableName(name, folder))
        return;
    switch (FileKind) {
    case kAudio: AddAudioFile(name, size, folder); break;
    case kVideo: AddVideoFile(name, size, folder); break;
    case kImage: AddImageFile(name, size, folder); break;
    default: break; // any other kind adds nothing
    }
}
