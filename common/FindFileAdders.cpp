#include "FindFile.h"

#include "MediaProbe.h"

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

bool TFindFile::IsDuplicate(const std::string& fullPath) {
    if (!CheckDupes)
        return false;
    platform::data::LocateOptions options;
    options.caseInsensitive = true;
    return DataSet->Locate("FullPath", fullPath, options);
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
    const EnumVid details = ProbeMediaFile(fullPath);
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
        DataSet->Post();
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
    const EnumVid details = ProbeMediaFile(fullPath);
    if (ProbeFailed(details))
        return;
    DataSet->Append();
    DataSet->FieldByName("FileName").SetString(name);
    DataSet->FieldByName("FullPath").SetString(fullPath);
    DataSet->FieldByName("Category").SetString(Category);
    DataSet->FieldByName("Length").SetString(details.Duration);
    DataSet->Post();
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
    DataSet->Post();
    ++AddedCount;
}
