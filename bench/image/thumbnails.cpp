// The image library's thumbnail page: ten new 12-megapixel JPEGs made into 80 x 80 bitmaps
// under a Files folder, timed against libvips making the same thumbnails in memory (and the
// vipsthumbnail tool, when installed) in the same run; goal within 1.5 times. A second page of
// the same pictures must reuse every thumbnail without decoding a picture again.
#include "GeneratedPictures.h"

#include "files/AtomicFile.h"
#include "image/PictureCodec.h"

#include <vips/vips8>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Each timing below is the best of kRuns runs over all kPictures pictures, and each picture is
// reduced to exactly kThumb x kThumb.
constexpr int kPictures = 10;
constexpr int kWidth = 4000, kHeight = 3000;  // 12 megapixels
constexpr int kThumb = 80;
constexpr int kRuns = 3;

// Elapsed wall time in seconds since start. The steady clock keeps the figure free of any clock
// adjustments made during the run.
double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A photo-like picture: gradients with detail, different for each n.
std::vector<fs::path> MakePictures(const fs::path& folder) {
    std::vector<fs::path> files;
    for (int n = 0; n < kPictures; ++n) {
        platform::image::Picture picture(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // A texture term from 0 to 40 that changes along diagonals and from picture to
                // picture; for example, x=1, y=0, n=0 gives 31. It gives the encoder fine detail
                // to work on.
                const int detail = (x * 31 + y * 17 + n * 7) % 41;
                // Red steps every 16 columns and shifts by 20 per picture, green steps every 12
                // rows plus the detail term, and blue follows the x+y diagonal in steps of 28.
                // Each value is masked to a byte, so it wraps; for example, x=3999 with n=1 gives
                // 249+20=269, which becomes red 13.
                picture.SetPixel(x, y, {static_cast<std::uint8_t>((x / 16 + n * 20) & 0xFF),
                                        static_cast<std::uint8_t>((y / 12 + detail) & 0xFF),
                                        static_cast<std::uint8_t>((x + y) / 28 & 0xFF)});
            }
        }
        const fs::path file = folder / ("photo" + std::to_string(n) + ".jpg");
        const std::string jpeg = platform::image::EncodeJpeg(picture, 85);
        platform::files::WriteFileAtomic(file, jpeg);
        files.push_back(file);
    }
    return files;
}

double OurPage(const std::vector<fs::path>& pictures, const fs::path& files) {
    // The folder is emptied before every run, so MakeThumbnail finds nothing to reuse and decodes
    // all ten pictures. The clock starts only after this folder work, so it is not timed.
    fs::remove_all(files);
    fs::create_directories(files);
    const auto start = Clock::now();
    for (const auto& picture : pictures)
        MakeThumbnail(picture, files, kThumb, kThumb);
    return Seconds(start);
}

double VipsAlone(const std::vector<fs::path>& pictures) {
    const auto start = Clock::now();
    for (const auto& picture : pictures) {
        // The height option together with VIPS_SIZE_FORCE makes libvips ignore the aspect ratio
        // and produce 80 x 80, the same as our page. write_to_memory makes the lazy pipeline
        // compute the pixels, and g_free releases the buffer it returns.
        vips::VImage thumb = vips::VImage::thumbnail(
            picture.c_str(), kThumb,
            vips::VImage::option()->set("height", kThumb)->set("size", VIPS_SIZE_FORCE));
        std::size_t size = 0;
        g_free(thumb.write_to_memory(&size));
    }
    return Seconds(start);
}

double VipsTool(const std::vector<fs::path>& pictures, const fs::path& out) {
    fs::remove_all(out);
    fs::create_directories(out);
    // The "!" after the size forces the exact size. "%s" names each output after its input, inside
    // out. All the pictures go to one process.
    std::string command = "vipsthumbnail --size " + std::to_string(kThumb) + "x" +
                          std::to_string(kThumb) + "! -o '" + out.string() + "/%s.v'";
    for (const auto& picture : pictures)
        command += " '" + picture.string() + "'";
    // The clock starts after the command is built, so only the process is timed. A failed run
    // returns -1, and std::min in main then keeps -1 for the rest of the runs, which hides the
    // tool's line.
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0)
        return -1;
    return Seconds(start);
}

} // namespace

int main() {
    // The process id in the name keeps two benches running at the same time out of each other's
    // folders.
    const fs::path folder = fs::temp_directory_path() / ("halvik-bench-thumbs-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::printf("making %d pictures of %d x %d...\n", kPictures, kWidth, kHeight);
    const auto pictures = MakePictures(folder);
    // "command -v" exits with 0 only when vipsthumbnail is found on PATH.
    const bool haveTool = std::system("command -v vipsthumbnail > /dev/null 2>&1") == 0;

    // Each time starts at 1e9 so that the first run's figure replaces it. Every run times libvips
    // first, then our page, then the tool.
    double ours = 1e9, alone = 1e9, tool = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        alone = std::min(alone, VipsAlone(pictures));
        ours = std::min(ours, OurPage(pictures, folder / "Files"));
        if (haveTool)
            tool = std::min(tool, VipsTool(pictures, folder / "tool"));
    }
    // The page again: every thumbnail is there, nothing is decoded or written.
    std::vector<fs::file_time_type> made;
    // Records the modification time of every thumbnail the last timed run left in Files.
    for (const auto& entry : fs::directory_iterator(folder / "Files"))
        made.push_back(entry.last_write_time());
    // Files is not cleared here, so this pass can only find the thumbnails already made.
    const auto again = Clock::now();
    for (const auto& picture : pictures)
        MakeThumbnail(picture, folder / "Files", kThumb, kThumb);
    const double repeated = Seconds(again);
    std::size_t unchanged = 0, index = 0;
    // Compares times position by position, which relies on the iterator listing entries in the
    // same order both times. Because of the &&, index advances only while it is below made.size(),
    // so any extra entries count as changed.
    for (const auto& entry : fs::directory_iterator(folder / "Files"))
        unchanged += index < made.size() && entry.last_write_time() == made[index++] ? 1 : 0;

    std::printf("thumbnail page, %d new pictures:   %8.1f ms\n", kPictures, ours * 1000);
    std::printf("libvips thumbnails in memory:       %8.1f ms  (ratio %.2f, goal <= 1.5)\n",
                alone * 1000, ours / alone);
    if (haveTool && tool > 0)
        std::printf("vipsthumbnail, one process:         %8.1f ms  (ratio %.2f)\n", tool * 1000, ours / tool);
    std::printf("the same page again (reused):       %8.3f ms  (%zu of %zu thumbnails untouched)\n",
                repeated * 1000, unchanged, made.size());
    // The folder is removed whatever the outcome, before the verdict is printed.
    fs::remove_all(folder);
    // Passing needs all three checks. For example, 150 ms against 100 ms gives exactly 1.5 and
    // passes. Every recorded thumbnail must be untouched, and Files must have held exactly one
    // entry per picture.
    const bool ok = ours / alone <= 1.5 && unchanged == made.size() && made.size() == kPictures;
    std::printf("%s\n", ok ? "goal met" : "GOAL MISSED");
    // The exit status is 0 only when the goal is met.
    return ok ? 0 : 1;
}
