#pragma once
// The picture files the pages make under Files/ for the browser: thumbnails and copies of the
// image library's pictures, and desktop snapshots. Each is written under a temporary name and
// renamed into place, so another session never serves half a file.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

// How many thumbnails and picture copies Files/ keeps at most, by count and by bytes. Each is
// made per picture browsed; past the bound the least recently shown go (a page that shows one
// marks it used), so the folder stays the same size however long the server runs.
struct GeneratedPictureBound {
    std::size_t files = 2000;
    std::uintmax_t bytes = std::uintmax_t{256} << 20;
};
inline constexpr GeneratedPictureBound kGeneratedPictureBound{};

// The name of a picture's thumbnail of `width` x `height` pixels, "$IMGLX" + a fingerprint of
// the picture's full path, size and modification time + "_" + width + "x" + height + ".bmp",
// and of its copy, "$IMGL" + the fingerprint + the picture's own extension. Pictures of one
// name in two folders get two names, a changed picture a new one, and a new thumbnail size new
// thumbnails. Throw std::filesystem::filesystem_error when the picture cannot be examined.
std::string ThumbnailName(const std::filesystem::path& picture, int width, int height);
std::string PictureCopyName(const std::filesystem::path& picture);

// "$Dsk" + the user's name + year, month, day, hour, minute and second of `when`, each in
// decimal without leading zeros, + ".jpg" (bob, 5 March 2007 09:04:07: "$Dskbob200735947.jpg").
std::string SnapshotName(const std::string& userName, const std::tm& when);

// The picture file `picture` under `filesFolder` as a 24-bit bitmap of `width` x `height`,
// unless it is there already (then it is marked used). Returns the thumbnail's file name.
// Throws when the picture cannot be read or decoded, or the thumbnail cannot be written.
// A thumbnail made anew may push the least recently used ones out (TrimGeneratedPictures).
std::string MakeThumbnail(const std::filesystem::path& picture, const std::filesystem::path& filesFolder,
                          int width, int height, const GeneratedPictureBound& bound = kGeneratedPictureBound);

// A byte copy of `picture` under `filesFolder`, unless it is there already (then it is marked
// used). Returns the copy's file name. Throws when the picture cannot be read or the copy cannot
// be written. A copy made anew may push the least recently used ones out.
std::string CopyPicture(const std::filesystem::path& picture, const std::filesystem::path& filesFolder,
                        const GeneratedPictureBound& bound = kGeneratedPictureBound);

// Removes the least recently used thumbnails and picture copies ("$IMGL*.*") of `filesFolder`
// until what is left is within `bound`; the most recently used one always stays. Never throws;
// a file that cannot be removed stays.
void TrimGeneratedPictures(const std::filesystem::path& filesFolder, const GeneratedPictureBound& bound);
