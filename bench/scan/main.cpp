// How fast the folder scanner fills the catalogues: 5,000 tagged MP3 files and 600 video
// files (AVI, MP4, Matroska, WMV, MPEG program and transport streams) in a generated tree,
// against a bare loop that only stats each file and reads its first 4 KB, and for the videos
// against the media discoverer alone, measured in the same run on the same (warm) files.
// Run it as "taskset -c 0,1 bench/bench_scan" for the figures of a two-core machine.
#include "FindFile.h"
#include "MediaProbe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kAudioFiles = 5000;
constexpr int kVideoFiles = 600;
constexpr int kDiscovererFiles = 60; // the discoverer alone, on the first files of each kind
constexpr double kVideoGoal = 300;   // files per second on two cores

// The video kinds of the tree: extension and ffmpeg's codecs for it.
constexpr std::pair<const char*, const char*> kVideoKinds[] = {
    {"avi", "-c:v mpeg4 -c:a libmp3lame"},
    {"mp4", "-c:v libx264 -preset ultrafast -c:a aac"},
    {"mkv", "-c:v libx264 -preset ultrafast -c:a libvorbis"},
    {"wmv", "-c:v wmv2 -c:a wmav2"},
    {"mpg", "-c:v mpeg1video -c:a mp2"},
    {"ts", "-c:v mpeg2video -c:a mp2"},
};
constexpr const char* kVideoMasks = "*.avi;*.mp4;*.mkv;*.wmv;*.mpg;*.ts";
constexpr int kFilesPerFolder = 100;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TextFrame(const char* id, const std::string& text) {
    const auto size = static_cast<std::uint32_t>(text.size() + 1);
    std::string frame(id);
    frame += {static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
              static_cast<char>(size), 0, 0, 0};
    return frame + text;
}

std::string Id3Tag(int n) {
    std::string frames = TextFrame("TIT2", "Song number " + std::to_string(n)) +
                         TextFrame("TPE1", "Artist " + std::to_string(n % 97)) +
                         TextFrame("TALB", "Album " + std::to_string(n % 31)) +
                         TextFrame("TYER", std::to_string(1970 + n % 50)) + TextFrame("TCON", "(17)Rock");
    frames.append(256, '\0');
    const auto size = static_cast<std::uint32_t>(frames.size());
    return std::string("ID3\3\0\0", 6) +
           std::string{static_cast<char>((size >> 21) & 0x7F), static_cast<char>((size >> 14) & 0x7F),
                       static_cast<char>((size >> 7) & 0x7F), static_cast<char>(size & 0x7F)} +
           frames;
}

bool Ffmpeg(const std::string& arguments, const fs::path& output) {
    return std::system(("ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " '" +
                        output.string() + "'").c_str()) == 0;
}

std::vector<fs::path> MakeTree(const fs::path& root) {
    fs::create_directories(root);
    const fs::path mp3 = root / "base.mp3";
    if (!Ffmpeg("-f lavfi -i sine=duration=3 -ac 2 -ar 44100 -c:a libmp3lame -b:a 128k -id3v2_version 0", mp3)) {
        std::fprintf(stderr, "ffmpeg could not make the sample files\n");
        std::exit(1);
    }
    std::vector<std::string> videos;
    for (const auto& [extension, codecs] : kVideoKinds) {
        const fs::path sample = root / (std::string("base.") + extension);
        if (!Ffmpeg(std::string("-f lavfi -i testsrc=size=160x120:rate=25:duration=4 -f lavfi -i sine=duration=4 ") +
                        codecs + " -shortest",
                    sample)) {
            std::fprintf(stderr, "ffmpeg could not make the %s sample\n", extension);
            std::exit(1);
        }
        videos.push_back(ReadAll(sample));
        fs::remove(sample);
    }
    const std::string audio = ReadAll(mp3);
    fs::remove(mp3);
    std::vector<fs::path> files;
    for (int i = 0; i < kAudioFiles; ++i) {
        files.push_back(root / "Music" / ("Disc" + std::to_string(i / kFilesPerFolder)) /
                        ("Track" + std::to_string(i) + ".mp3"));
        WriteAll(files.back(), Id3Tag(i) + audio);
    }
    // One film per folder, as film libraries are mostly kept, round the kinds in turn.
    constexpr std::size_t kKinds = std::size(kVideoKinds);
    for (int i = 0; i < kVideoFiles; ++i) {
        files.push_back(root / "Films" / ("Film" + std::to_string(i)) /
                        ("Clip" + std::to_string(i) + "." + kVideoKinds[i % kKinds].first));
        WriteAll(files.back(), videos[i % kKinds]);
    }
    return files;
}

double DiscovererSeconds(const std::vector<fs::path>& files) {
    const auto start = Clock::now();
    int described = 0;
    for (const auto& file : files)
        described += ProbeWithDiscoverer(file).VideoType == "Video";
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (described != static_cast<int>(files.size()))
        std::fprintf(stderr, "the discoverer described %d of %zu files\n", described, files.size());
    return seconds;
}

double BareLoopSeconds(const std::vector<fs::path>& files) {
    const auto start = Clock::now();
    char buffer[4096];
    std::size_t total = 0;
    for (const auto& file : files) {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0)
            continue;
        const int fd = ::open(file.c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        total += got > 0 ? static_cast<std::size_t>(got) : 0;
        ::close(fd);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (total == 0)
        std::fprintf(stderr, "bare loop read nothing\n");
    return seconds;
}

struct ScanResult {
    double seconds;
    int added;
};

ScanResult Scan(const fs::path& folder, const char* catalogue, std::int32_t kind, const char* mask) {
    platform::data::Dataset table;
    table.LoadFromFile(fs::path(HALVIK_TEMPLATES_DIR) / catalogue);
    TFindFile finder;
    finder.ProgressFactory = CreateSilentScanProgress;
    finder.DataSet = &table;
    finder.FileKind = kind;
    finder.FileMask = mask;
    finder.InSubFolders = true;
    finder.SetPath(folder.string());
    const auto start = Clock::now();
    finder.Execute();
    return {std::chrono::duration<double>(Clock::now() - start).count(), finder.AddedCount};
}

} // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("halvik-bench-scan-" + std::to_string(::getpid()));
    std::printf("generating %d tagged MP3 files and %d video files in %s ...\n", kAudioFiles, kVideoFiles,
                root.c_str());
    const auto files = MakeTree(root);
    const std::vector<fs::path> audioFiles(files.begin(), files.begin() + kAudioFiles);
    const std::vector<fs::path> videoFiles(files.begin() + kAudioFiles, files.end());

    const double bareAudio = BareLoopSeconds(audioFiles);
    const double bareVideo = BareLoopSeconds(videoFiles);
    const ScanResult audio = Scan(root / "Music", "Audio.xml", TFindFile::kAudio, "*.mp3");
    const ScanResult video = Scan(root / "Films", "Video.xml", TFindFile::kVideo, kVideoMasks);
    const std::vector<fs::path> discovered(videoFiles.begin(), videoFiles.begin() + kDiscovererFiles);
    const double discoverer = DiscovererSeconds(discovered);

    const auto rate = [](int files, double seconds) { return seconds > 0 ? files / seconds : 0.0; };
    std::printf("%-34s %10s %14s %12s\n", "", "files", "files/second", "vs bare loop");
    std::printf("%-34s %10d %14.0f %12s\n", "bare loop, audio (stat + 4 KB)", kAudioFiles,
                rate(kAudioFiles, bareAudio), "1.0");
    std::printf("%-34s %10d %14.0f %11.1fx\n", "scan into Audio.xml", audio.added,
                rate(kAudioFiles, audio.seconds), audio.seconds / bareAudio);
    std::printf("%-34s %10d %14.0f %12s\n", "bare loop, video (stat + 4 KB)", kVideoFiles,
                rate(kVideoFiles, bareVideo), "1.0");
    std::printf("%-34s %10d %14.0f %11.1fx\n", "discoverer alone, video", kDiscovererFiles,
                rate(kDiscovererFiles, discoverer), discoverer / kDiscovererFiles / (bareVideo / kVideoFiles));
    std::printf("%-34s %10d %14.0f %11.1fx\n", "scan into Video.xml", video.added,
                rate(kVideoFiles, video.seconds), video.seconds / bareVideo);
    std::printf("goal: at least 1000 audio files per second (%s)\n",
                rate(kAudioFiles, audio.seconds) >= 1000 ? "met" : "NOT met");
    std::printf("goal: at least %.0f video files per second on two cores (%s; %u probe workers)\n", kVideoGoal,
                rate(kVideoFiles, video.seconds) >= kVideoGoal ? "met" : "NOT met", ProbeAhead::DefaultWorkers());

    std::error_code error;
    fs::remove_all(root, error);
    return audio.added == kAudioFiles && video.added == kVideoFiles ? 0 : 1;
}
