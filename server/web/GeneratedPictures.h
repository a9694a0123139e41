#pragma once
// The picture files the pages make under Files/ for the browser: thumbnails and copies of the
// image library's pictures, and desktop snapshots. Each is written under a temporary name and
// renamed into place, so another session never serves half a file.

#include <ctime>
#include <filesystem>
#include <string>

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
// unless it is there already. Returns the thumbnail's file name. Throws when the picture cannot
// be read or decoded, or the thumbnail cannot be written.
std::string MakeThumbnail(const std::filesystem::path& picture, const std::filesystem::path& filesFolder,
                          int width, int height);

// A byte copy of `picture` under `filesFolder`, unless it is there already. Returns the copy's
// file name. Throws when the picture cannot be read or the copy cannot be written.
std::string CopyPicture(const std::filesystem::path& picture, const std::filesystem::path& filesFolder);
