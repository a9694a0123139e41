// Thumbnails and picture copies kept under Files/: within their bound however many pictures
// are browsed, by several sessions at once, the least recently shown going first, and nothing
// else in the folder touched.
#include "GeneratedPictures.h"

#include "files/Wildcard.h"
#include "image/PictureCodec.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::image::Picture;

struct Kept {
    std::size_t files = 0;
    std::uintmax_t bytes = 0;
    std::size_t temporaries = 0;
};

Kept KeptIn(const fs::path& folder) {
    Kept kept;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        if (platform::files::MatchesMask(name, "$IMGL*.*")) {
            ++kept.files;
            kept.bytes += entry.file_size();
        }
        kept.temporaries += name.starts_with(".$");
    }
    return kept;
}

class GeneratedPicturesTest : public ::testing::Test {
protected:
    // `count` small JPEG pictures under pictures/, each of its own colour.
    std::vector<fs::path> Pictures(int count) {
        std::vector<fs::path> made;
        for (int i = 0; i < count; ++i) {
            const auto level = static_cast<std::uint8_t>(i * 37 % 256);
            made.push_back(folder.Write("pictures/p" + std::to_string(i) + ".jpg",
                                        platform::image::EncodeJpeg(Picture(32, 24, {level, 80, 160}), 90)));
        }
        return made;
    }

    testsupport::TempFolder folder;
    fs::path files = folder.Write("Files/keep.htm", "kept").parent_path();
};

TEST_F(GeneratedPicturesTest, StayWithinTheirBoundWhileManyPicturesAreBrowsedAtOnce) {
    folder.Write("Files/$Dskbob200735947.jpg", "snapshot");
    const auto pictures = Pictures(160);
    const GeneratedPictureBound bound{30, std::uintmax_t{1} << 30};
    std::atomic<int> failed{0};
    std::vector<std::thread> sessions;
    for (int s = 0; s < 4; ++s) {
        sessions.emplace_back([&, s] {
            for (std::size_t i = s; i < pictures.size(); i += 4) {
                try {
                    const auto thumbnail = MakeThumbnail(pictures[i], files, 16, 16, bound);
                    const auto copy = CopyPicture(pictures[i], files, bound);
                    // What a page is about to show is there.
                    failed += !fs::exists(files / thumbnail) || !fs::exists(files / copy);
                } catch (const std::exception&) {
                    ++failed;
                }
            }
        });
    }
    for (auto& session : sessions)
        session.join();
    EXPECT_EQ(failed, 0);
    const Kept kept = KeptIn(files);
    EXPECT_LE(kept.files, bound.files);
    EXPECT_GE(kept.files, bound.files - 4);
    EXPECT_EQ(kept.temporaries, 0u);
    EXPECT_EQ(testsupport::ReadAll(files / "keep.htm"), "kept");
    EXPECT_TRUE(fs::exists(files / "$Dskbob200735947.jpg"));

    // Bound by bytes: copies of whole pictures weigh more than thumbnails.
    const auto copyBytes = fs::file_size(pictures[0]);
    const GeneratedPictureBound byBytes{1000, 5 * copyBytes};
    TrimGeneratedPictures(files, byBytes);
    for (const auto& picture : pictures)
        CopyPicture(picture, files, byBytes);
    EXPECT_LE(KeptIn(files).bytes, byBytes.bytes);
    EXPECT_GE(KeptIn(files).files, 1u);
}

TEST_F(GeneratedPicturesTest, TheLeastRecentlyShownGoFirst) {
    const auto pictures = Pictures(5);
    const GeneratedPictureBound bound{4, std::uintmax_t{1} << 30};
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i)
        names.push_back(MakeThumbnail(pictures[i], files, 16, 16, bound));
    // Shown one after another, long ago.
    const std::time_t past = std::time(nullptr) - 1000;
    for (int i = 0; i < 4; ++i) {
        const timespec times[2] = {{past + i, 0}, {0, UTIME_OMIT}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (files / names[i]).c_str(), times, 0), 0);
    }
    const auto writtenAt = fs::last_write_time(files / names[0]);
    // The first shown again: kept as it was, and now the most recent.
    EXPECT_EQ(MakeThumbnail(pictures[0], files, 16, 16, bound), names[0]);
    EXPECT_EQ(fs::last_write_time(files / names[0]), writtenAt);  // browsers' copies still hold
    const auto fifth = MakeThumbnail(pictures[4], files, 16, 16, bound);
    EXPECT_TRUE(fs::exists(files / fifth));
    EXPECT_TRUE(fs::exists(files / names[0]));
    EXPECT_FALSE(fs::exists(files / names[1]));
    EXPECT_TRUE(fs::exists(files / names[2]));
    EXPECT_TRUE(fs::exists(files / names[3]));
    // A picture pushed out is made again when shown again.
    EXPECT_EQ(MakeThumbnail(pictures[1], files, 16, 16, bound), names[1]);
    EXPECT_TRUE(fs::exists(files / names[1]));
    EXPECT_EQ(KeptIn(files).files, 4u);
}

} // namespace
