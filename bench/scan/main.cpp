// How fast the folder scanner fills the catalogues from distinct files of every kind it reads
// (MP3 with tags, WAV, WMA; AVI, MP4, Matroska, WMV, MPEG program and transport streams), each
// made by ffmpeg at its own length of 1 to 75 seconds, against a bare loop that only stats
// each file and reads its first 4 KB, in alternated runs on the same (warm) files, and what
// the header readers take a file of each video kind, with their lengths checked against the
// lengths the files were made at. The files are made once and kept under the build folder, so that later
// runs start at once.
// Run it as "taskset -c 2,3 bench/bench_scan" for the figures of a two-core machine.
#include "Alternated.h"
#include "FindFile.h"
#include "MediaProbe.h"
#include "MediaProbeHeaderFile.h"
#include "MediaProbeOutline.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 5;
constexpr int kDiscovererFiles = 24; // the discoverer alone, on the first files of each kind
constexpr double kAudioGoal = 1000;  // files per second
constexpr double kVideoGoal = 300;   // files per second on two cores
constexpr int kMakers = 4;           // ffmpeg processes at once while the files are made
constexpr double kMpegGoalMs = 3;    // the header readers on a program or transport stream
// A length is exact when it is within a tenth of a second of the length made: -shortest cuts
// at a packet of either stream, the MP2 frames of 44.1 kHz sound stop a few milliseconds short,
// and pictures of 10 a second made into 25 run a few frames over.
constexpr double kMadeLengthSeconds = 0.1;

struct Kind {
    const char* extension;
    const char* codecs; // ffmpeg's output options
    int files;
};

constexpr Kind kAudioKinds[] = {
    {"mp3", "-ac 2 -ar 44100 -c:a libmp3lame -b:a 128k -id3v2_version 0", 200},
    {"wav", "-ac 1 -ar 8000 -c:a pcm_s16le", 100},
    {"wma", "-ac 2 -ar 44100 -c:a wmav2 -b:a 64k", 100},
};
constexpr Kind kVideoKinds[] = {
    {"avi", "-c:v mpeg4 -c:a libmp3lame", 40},
    {"mp4", "-c:v libx264 -preset ultrafast -c:a aac", 40},
    {"mkv", "-c:v libx264 -preset ultrafast -c:a libvorbis", 40},
    {"wmv", "-c:v wmv2 -c:a wmav2", 40},
    {"mpg", "-r 25 -c:v mpeg1video -c:a mp2", 40}, // MPEG video knows no 10 frames a second
    {"ts", "-r 25 -c:v mpeg2video -c:a mp2", 40},
};
constexpr const char* kAudioMasks = "*.mp3;*.wav;*.wma";
constexpr const char* kVideoMasks = "*.avi;*.mp4;*.mkv;*.wmv;*.mpg;*.ts";
// Raised when what a whole corpus is changes: a folder stamped by an older run is checked again.
constexpr const char* kCorpusStamp = "complete-2";
constexpr int kFilesPerFolder = 50;

int Seconds(int n) { return 1 + (n * 37) % 75; }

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

// One file to make: where, and ffmpeg's arguments before the output name.
struct Job {
    fs::path path;
    std::string arguments;
    bool tagged; // an ID3 tag of its own goes in front
    int number;
    int seconds; // the length it is made at
};

// The length ffprobe reads from the whole file, or a negative number when it reports an error
// (a file cut short, or holding only its tag, as a maker starved on a busy machine leaves).
double ProbedSeconds(const fs::path& path) {
    const std::string command = "ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" +
                                path.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    if (::pclose(pipe) != 0)
        return -1;
    char* end = nullptr;
    const double seconds = std::strtod(output.c_str(), &end);
    // Anything after the number is an error line.
    while (end != nullptr && (*end == '\n' || *end == ' '))
        ++end;
    return end == output.c_str() || (end != nullptr && *end != '\0') ? -1 : seconds;
}

// Whether the file is there, longer than a tag, and decodes to about the length it was made at.
bool Whole(const Job& job) {
    std::error_code error;
    const auto size = fs::file_size(job.path, error);
    if (error || size < 1024)
        return false;
    const double seconds = ProbedSeconds(job.path);
    return seconds >= 0 && std::abs(seconds - job.seconds) <= 0.5;
}

// Made in a folder of its own and moved into the tree when whole, so that a run cut short
// leaves no half file where the scan looks.
bool Make(const Job& job, const fs::path& making) {
    fs::create_directories(job.path.parent_path());
    const fs::path made = making / job.path.filename();
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + job.arguments + " '" +
                                made.string() + "'";
    if (std::system(command.c_str()) != 0)
        return false;
    if (job.tagged) {
        std::ifstream in(made, std::ios::binary);
        const std::string audio((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(job.path, std::ios::binary) << Id3Tag(job.number) << audio;
        fs::remove(made);
        return true;
    }
    fs::rename(made, job.path);
    return true;
}

bool MakeAll(const std::vector<Job>& jobs, const fs::path& making) {
    fs::create_directories(making);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> makers;
    // Every file is checked, made or found; a bad one is made again, once.
    for (int i = 0; i < kMakers; ++i)
        makers.emplace_back([&] {
            for (std::size_t at; !failed && (at = next++) < jobs.size();) {
                const Job& job = jobs[at];
                bool whole = Whole(job);
                for (int attempt = 0; !whole && attempt < 2; ++attempt) {
                    fs::remove(job.path);
                    whole = Make(job, making) && Whole(job);
                }
                if (!whole) {
                    std::fprintf(stderr, "could not make %s whole\n", job.path.c_str());
                    failed = true;
                }
            }
        });
    for (auto& maker : makers)
        maker.join();
    return !failed;
}

struct Corpus {
    std::vector<fs::path> audio, video;
    std::vector<int> videoSeconds; // the length each video was made at
};

// Every file distinct: its own length, its own test pattern and tone, its own tag.
Corpus MakeCorpus(const fs::path& root) {
    std::vector<Job> jobs;
    Corpus corpus;
    int n = 0;
    for (const Kind& kind : kAudioKinds)
        for (int i = 0; i < kind.files; ++i, ++n) {
            const fs::path path = root / "Music" / ("Disc" + std::to_string(n / kFilesPerFolder)) /
                                  ("Track" + std::to_string(n) + "." + kind.extension);
            const std::string source = "-f lavfi -i sine=frequency=" + std::to_string(200 + n) +
                                       ":duration=" + std::to_string(Seconds(n)) + " ";
            jobs.push_back({path, source + kind.codecs, std::string(kind.extension) == "mp3", n, Seconds(n)});
            corpus.audio.push_back(path);
        }
    // One film per folder, as film libraries are mostly kept.
    for (const Kind& kind : kVideoKinds)
        for (int i = 0; i < kind.files; ++i, ++n) {
            const fs::path path = root / "Films" / ("Film" + std::to_string(n)) /
                                  ("Clip" + std::to_string(n) + "." + kind.extension);
            const std::string seconds = std::to_string(Seconds(n));
            const std::string source = "-f lavfi -i testsrc=size=160x120:rate=10:duration=" + seconds +
                                       " -f lavfi -i sine=frequency=" + std::to_string(200 + n) +
                                       ":duration=" + seconds + " ";
            jobs.push_back({path, source + kind.codecs + " -shortest", false, n, Seconds(n)});
            corpus.video.push_back(path);
            corpus.videoSeconds.push_back(Seconds(n));
        }
    if (!fs::exists(root / kCorpusStamp)) {
        std::printf("making (or checking) %zu distinct files of 1-75 s in %s (once; later runs reuse them) ...\n",
                    jobs.size(), root.c_str());
        std::fflush(stdout);
        if (!MakeAll(jobs, root / "making")) {
            std::fprintf(stderr, "ffmpeg could not make the sample files\n");
            std::exit(1);
        }
        std::ofstream(root / kCorpusStamp) << "made\n";
    }
    return corpus;
}

double DiscovererSeconds(const std::vector<fs::path>& files) {
    const double seconds = bench::Milliseconds([&] {
        int described = 0;
        for (const auto& file : files)
            described += ProbeWithDiscoverer(file).VideoType == "Video";
        if (described != static_cast<int>(files.size()))
            std::fprintf(stderr, "the discoverer described %d of %zu files\n", described, files.size());
    }) / 1000;
    return seconds;
}

void BareLoop(const std::vector<fs::path>& files) {
    char buffer[4096];
    std::size_t total = 0;
    for (const auto& file : files) {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0)
            continue;
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        total += got > 0 ? static_cast<std::size_t>(got) : 0;
        ::close(fd);
    }
    if (total == 0)
        std::fprintf(stderr, "bare loop read nothing\n");
}

int Scan(const fs::path& folder, const char* catalogue, std::int32_t kind, const char* mask) {
    platform::data::Dataset table;
    table.LoadFromFile(fs::path(HALVIK_TEMPLATES_DIR) / catalogue);
    TFindFile finder;
    finder.ProgressFactory = CreateSilentScanProgress;
    finder.DataSet = &table;
    finder.FileKind = kind;
    finder.FileMask = mask;
    finder.InSubFolders = true;
    finder.SetPath(folder.string());
    finder.Execute();
    return finder.AddedCount;
}

struct Rate {
    double filesPerSecond;
    double againstBare; // the scan's time over the bare loop's
};

// Alternated scans and bare loops over `files`; prints a line.
Rate Measure(const char* what, const fs::path& folder, const std::vector<fs::path>& files, const char* catalogue,
               std::int32_t kind, const char* mask, bool& allAdded) {
    int added = 0;
    const bench::PairTimes times = bench::Alternate(
        kRuns, nullptr, [&] { added = Scan(folder, catalogue, kind, mask); }, [&] { BareLoop(files); });
    allAdded = allAdded && added == static_cast<int>(files.size());
    const double rate = times.measured > 0 ? files.size() * 1000.0 / times.measured : 0.0;
    std::printf("%-20s %6zu files  %6d added  %8.0f files/s  %8.2f ms  bare loop %7.2f ms  %6.1fx\n", what,
                files.size(), added, rate, times.measured, times.baseline, times.Ratio());
    return {rate, times.Ratio()};
}

struct KindTimes {
    double msPerFile;   // the header readers, median of alternated runs
    double bareMsPerFile;
    double worstError;  // the farthest a length read is from the length made, in seconds
};

// The outline from the header readers for each file of `files` against the bare loop on the
// same files, and how far the lengths they read are from the lengths the files were made at.
KindTimes MeasureHeaders(const std::vector<fs::path>& files, const std::vector<int>& seconds) {
    const bench::PairTimes times = bench::Alternate(
        kRuns, nullptr,
        [&] {
            for (const auto& file : files)
                (void)OutlineFromHeaders(file);
        },
        [&] { BareLoop(files); });
    double worst = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        MediaProbeHeaderFile header(files[i]);
        const auto outline = ReadContainerOutline(header);
        worst = std::max(worst, outline ? std::abs(outline->lengthSeconds - seconds[i]) : 1e9);
    }
    const double count = static_cast<double>(files.size());
    return {times.measured / count, times.baseline / count, worst};
}

} // namespace

int main() {
    const fs::path root = fs::path(HALVIK_BENCH_CACHE) / "scan-corpus";
    const Corpus corpus = MakeCorpus(root);
    std::printf("medians of %d alternated runs of the scan and a bare loop (stat + read 4 KB per file)\n", kRuns);
    bool allAdded = true;
    const Rate audio = Measure("scan into Audio.xml", root / "Music", corpus.audio, "Audio.xml", TFindFile::kAudio,
                                 kAudioMasks, allAdded);
    const Rate video = Measure("scan into Video.xml", root / "Films", corpus.video, "Video.xml", TFindFile::kVideo,
                                 kVideoMasks, allAdded);
    std::vector<fs::path> discovered;
    const std::size_t perKind = corpus.video.size() / std::size(kVideoKinds);
    for (std::size_t i = 0; discovered.size() < kDiscovererFiles && i < perKind; ++i)
        for (std::size_t k = 0; k < std::size(kVideoKinds); ++k)
            discovered.push_back(corpus.video[k * perKind + i]);
    double slowestMpeg = 0;
    bool mpegExact = true;
    for (std::size_t k = 0; k < std::size(kVideoKinds); ++k) {
        const auto first = static_cast<std::ptrdiff_t>(k * perKind);
        const auto last = static_cast<std::ptrdiff_t>((k + 1) * perKind);
        const KindTimes kind =
            MeasureHeaders({corpus.video.begin() + first, corpus.video.begin() + last},
                           {corpus.videoSeconds.begin() + first, corpus.videoSeconds.begin() + last});
        std::printf("header readers, .%-4s %6zu files  %6.3f ms a file  bare loop %6.3f ms a file  lengths within "
                    "%.3f s of those made\n", kVideoKinds[k].extension, perKind, kind.msPerFile, kind.bareMsPerFile,
                    kind.worstError);
        const std::string_view extension = kVideoKinds[k].extension;
        if (extension == "mpg" || extension == "ts") {
            slowestMpeg = std::max(slowestMpeg, kind.msPerFile);
            mpegExact = mpegExact && kind.worstError < kMadeLengthSeconds;
        }
    }
    const double discoverer = DiscovererSeconds(discovered);
    std::printf("discoverer alone     %6zu files  %8.0f files/s\n", discovered.size(),
                discoverer > 0 ? discovered.size() / discoverer : 0.0);
    std::printf("%s; %u probe workers\n", allAdded ? "every file added" : "NOT every file added",
                ProbeAhead::DefaultWorkers());
    std::printf("audio %.0f files/s, %.0fx bare (goal >= %.0f files/s); video %.0f files/s, %.0fx bare (goal >= %.0f "
                "files/s); MPEG PS/TS at most %.2f ms a file, lengths %s (goal < %.0f ms, within 0.1 s): %s\n",
                audio.filesPerSecond, audio.againstBare, kAudioGoal, video.filesPerSecond, video.againstBare,
                kVideoGoal, slowestMpeg, mpegExact ? "within 0.1 s of those made" : "NOT within 0.1 s of those made", kMpegGoalMs,
                bench::Verdict(allAdded && audio.filesPerSecond >= kAudioGoal && video.filesPerSecond >= kVideoGoal &&
                               slowestMpeg < kMpegGoalMs && mpegExact));
    return allAdded ? 0 : 1;
}
