#include "FindFile.h"

#include "MediaProbe.h"
#include "data/Datapacket.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

bool IsBlankOrControl(char c) noexcept { return static_cast<unsigned char>(c) <= 32; }

bool IsBlank(std::string_view s) noexcept {
    for (const char c : s)
        if (!IsBlankOrControl(c))
            return false;
    return true;
}

bool ProbeFailed(const EnumVid& details) {
    return details.VideoType == kProbeError || details.VideoType == kProbeFileNotFound;
}

// The old category rule cut the drive ("C:\"); on Linux the leading "/" takes its place.
std::string WithoutLeadingSlash(const std::string& folder) {
    return folder.starts_with('/') ? folder.substr(1) : folder;
}

} // namespace

void TFindFile::MakeKnownPaths() {
    FKnownPaths = {};
    DataSet->FieldByName("FullPath"); // a table without the column fails as a search would
    const std::size_t column = *DataSet->FieldIndex("FullPath");
    for (const auto& row : DataSet->Rows())
        FKnownPaths.paths.emplace(row.StoredValue(column));
    FKnownPaths.of = DataSet;
    FKnownPaths.generation = DataSet->Generation();
}

// The exact path: names that differ only in case are two files here.
bool TFindFile::IsDuplicate(const std::string& fullPath) {
    if (!CheckDupes)
        return false;
    if (DataSet->Filtered()) // a filter hides rows from the test
        return DataSet->Locate("FullPath", fullPath, {});
    const auto state = DataSet->CurrentState();
    if (state == platform::data::Dataset::State::Edit || state == platform::data::Dataset::State::Insert)
        DataSet->Post(); // as a search would
    if (FKnownPaths.of != DataSet || FKnownPaths.generation != DataSet->Generation())
        MakeKnownPaths();
    return FKnownPaths.paths.contains(fullPath);
}

bool TFindFile::KnownAlready(const std::string& fullPath) {
    // Only where the test neither posts a pending row nor moves the cursor.
    if (!CheckDupes || DataSet == nullptr || DataSet->Filtered() || !platform::data::IsStorableText(fullPath) ||
        DataSet->CurrentState() != platform::data::Dataset::State::Browse)
        return false;
    try {
        return IsDuplicate(fullPath);
    } catch (const std::exception&) {
        return false; // probed all the same; the adder's own test decides
    }
}

void TFindFile::NoteAdded(const std::string& storedPath) {
    // This post alone since the set was made: the set stays current with the new path.
    if (FKnownPaths.of == DataSet && DataSet->Generation() == FKnownPaths.generation + 1) {
        FKnownPaths.paths.insert(storedPath);
        ++FKnownPaths.generation;
    } else {
        FKnownPaths.of = nullptr;
    }
}

void TFindFile::AddAudioFile(const std::string& name, const std::string& size, const std::string& folder) {
    const std::string fullPath = folder + name;
    bool duplicate = false;
    try {
        duplicate = IsDuplicate(fullPath);
    } catch (const std::exception&) {
        // The file is then treated as new.
    }
    if (duplicate)
        return;
    const EnumVid details = ProbeOutline(fullPath);
    if (ProbeFailed(details))
        return;
    try {
        DataSet->Append();
        DataSet->FieldByName("FileName").SetString(name);
        DataSet->FieldByName("FullPath").SetString(fullPath);
        DataSet->FieldByName("Length").SetString(details.Duration);
        std::string song;
        if (FID3v2.ReadFromFile(fullPath) && FID3v2.Exists) {
            song = FID3v2.Title;
            DataSet->FieldByName("Artist").SetString(FID3v2.Artist);
            DataSet->FieldByName("Album").SetString(FID3v2.Album);
            DataSet->FieldByName("Year").SetString(FID3v2.Year);
            DataSet->FieldByName("Genre").SetString(FID3v2.Genre);
        }
        if (IsBlank(song))
            song = name.substr(0, name.find('.'));
        DataSet->FieldByName("Song").SetString(song);
        const std::string storedPath = DataSet->FieldByName("FullPath").AsString();
        DataSet->Post();
        NoteAdded(storedPath);
        ++AddedCount;
    } catch (const std::exception&) {
        // The file is not counted; its half-made row is dropped rather than posted later.
        if (DataSet->CurrentState() == platform::data::Dataset::State::Insert)
            DataSet->Cancel();
    }
}

void TFindFile::AddVideoFile(const std::string& name, const std::string& size, const std::string& folder) {
    // Derived once: every later video file of this scanner keeps the first folder's category.
    if (Category.empty()) {
        std::string derived = WithoutLeadingSlash(folder);
        if (!derived.empty() && derived.back() == '/')
            derived.pop_back();
        Category = derived.empty() ? folder : derived;
    }
    const std::string fullPath = folder + name;
    if (IsDuplicate(fullPath))
        return;
    const EnumVid details = ProbeOutline(fullPath);
    if (ProbeFailed(details))
        return;
    DataSet->Append();
    DataSet->FieldByName("FileName").SetString(name);
    DataSet->FieldByName("FullPath").SetString(fullPath);
    DataSet->FieldByName("Category").SetString(Category);
    DataSet->FieldByName("Length").SetString(details.Duration);
    const std::string storedPath = DataSet->FieldByName("FullPath").AsString();
    DataSet->Post();
    NoteAdded(storedPath);
    ++AddedCount;
}

void TFindFile::AddImageFile(const std::string& name, const std::string& size, const std::string& folder) {
    const std::string fullPath = folder + name;
    if (IsDuplicate(fullPath))
        return;
    DataSet->Append();
    DataSet->FieldByName("FileName").SetString(name);
    DataSet->FieldByName("FullPath").SetString(fullPath);
    std::string category = Category.empty() ? WithoutLeadingSlash(folder) : Category;
    if (category.empty())
        category = folder;
    DataSet->FieldByName("Category").SetString(category);
    // Sizes are 64-bit here; the column holds 32 bits, so larger files read as the largest.
    std::uint64_t bytes = 0;
    std::from_chars(size.data(), size.data() + size.size(), bytes);
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    DataSet->FieldByName("FileSize").SetInteger(static_cast<std::int32_t>(std::min(bytes, kLargest)));
    const std::string storedPath = DataSet->FieldByName("FullPath").AsString();
    DataSet->Post();
    NoteAdded(storedPath);
    ++AddedCount;
}
