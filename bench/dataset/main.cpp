// How long a catalogue of 100,000 rows takes to load and save through Dataset, against a bare
// pugixml parse and a bare atomic write of the same bytes measured in the same run, and what a
// clone costs.
#include "data/Dataset.h"
#include "files/AtomicFile.h"
#include "files/ReadFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100000;
constexpr int kRuns = 7;

std::string GenerateAudioCatalogue() {
    std::string out =
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"Row_ID\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>"
        "<FIELD attrname=\"Artist\" fieldtype=\"string\" WIDTH=\"100\"/>"
        "<FIELD attrname=\"Song\" fieldtype=\"string\" WIDTH=\"100\"/>"
        "<FIELD attrname=\"Album\" fieldtype=\"string\" WIDTH=\"50\"/>"
        "<FIELD attrname=\"Year\" fieldtype=\"string\" WIDTH=\"4\"/>"
        "<FIELD attrname=\"Genre\" fieldtype=\"string\" WIDTH=\"20\"/>"
        "<FIELD attrname=\"Length\" fieldtype=\"string\" WIDTH=\"12\"/>"
        "<FIELD attrname=\"FileName\" fieldtype=\"string\" WIDTH=\"300\"/>"
        "<FIELD attrname=\"FullPath\" fieldtype=\"string\" WIDTH=\"1300\"/></FIELDS>"
        "<PARAMS AUTOINCVALUE=\"" + std::to_string(kRows + 1) + "\"/></METADATA><ROWDATA>";
    const char* genres[] = {"Rock", "Jazz", "Pop", "Blues", "Classical"};
    for (int i = 1; i <= kRows; ++i) {
        std::string n = std::to_string(i);
        std::string artist = "Artist &amp; Band " + std::to_string(i % 997);
        std::string album = "Album " + std::to_string(i % 5003);
        std::string file = "Track " + n + ".mp3";
        out += "<ROW Row_ID=\"" + n + "\" Artist=\"" + artist + "\" Song=\"Song number " + n +
               "\" Album=\"" + album + "\" Year=\"" + std::to_string(1960 + i % 60) + "\" Genre=\"" +
               genres[i % 5] + "\" Length=\"" + std::to_string(2 + i % 5) + ":" +
               std::to_string(10 + i % 50) + "\" FileName=\"" + file +
               "\" FullPath=\"/home/music/Collection/" + album + "/" + file + "\"/>";
    }
    out += "</ROWDATA></DATAPACKET>";
    return out;
}

double Milliseconds(const std::function<void()>& work) {
    auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The best of several runs of each, taken in turns so that both see the same machine.
std::pair<double, double> TimePair(const std::function<void()>& ours, const std::function<void()>& bare) {
    double bestOurs = 1e300, bestBare = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        bestOurs = std::min(bestOurs, Milliseconds(ours));
        bestBare = std::min(bestBare, Milliseconds(bare));
    }
    return {bestOurs, bestBare};
}

void BareWrite(const fs::path& path, const std::string& bytes) {
    fs::path temporary = path;
    temporary += ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0) {
        std::perror("bare write");
        std::exit(1);
    }
    fs::rename(temporary, path);
}

long ResidentKilobytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

int main() {
    // Freed memory stays in the heap, so that each side reuses its pages from the run before
    // instead of taking fresh ones from the kernel: on virtual machines those first-touch faults
    // cost more than the parsing and would measure the allocator's luck rather than the work.
    ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    char pattern[] = "/tmp/bench_dataset.XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    fs::path folder = pattern;
    fs::path source = folder / "Audio.xml";
    std::string bytes = GenerateAudioCatalogue();
    platform::files::WriteFileAtomic(source, bytes);
    std::printf("Audio.xml: %d rows, %.1f MB\n", kRows, bytes.size() / 1e6);
    std::printf("(both sides reuse freed heap memory between runs: no first-touch page faults)\n");

    platform::data::Dataset dataset;
    auto [load, parse] = TimePair([&] { dataset.LoadFromFile(source); },
                                  [&] {
                                      std::string read = platform::files::ReadFileBytes(source);
                                      pugi::xml_document document;
                                      if (!document.load_buffer(read.data(), read.size())) std::exit(1);
                                  });
    auto [save, write] = TimePair([&] { dataset.SaveToFile(folder / "Saved.xml"); },
                                  [&] { BareWrite(folder / "Bare.xml", bytes); });
    double serialise = 1e300;
    for (int run = 0; run < kRuns; ++run)
        serialise = std::min(serialise, Milliseconds([&] { (void)dataset.SaveToBytes(); }));

    long before = ResidentKilobytes();
    std::vector<platform::data::Dataset> clones;
    auto start = Clock::now();
    for (int i = 0; i < 100; ++i) {
        clones.push_back(dataset.Clone());
        (void)clones.back().RecordCount();
    }
    double cloning = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    long grown = ResidentKilobytes() - before;

    bool same = platform::files::ReadFileBytes(folder / "Saved.xml") == bytes;
    std::printf("Dataset load (file)     %8.2f ms\n", load);
    std::printf("bare read + pugixml     %8.2f ms   load/parse  %.2fx (goal <= 2x)\n", parse, load / parse);
    std::printf("Dataset save (atomic)   %8.2f ms\n", save);
    std::printf("  of which building     %8.2f ms\n", serialise);
    std::printf("bare write+fsync+rename %8.2f ms   save/write  %.2fx (goal <= 2x)\n", write, save / write);
    std::printf("100 clones, each counted %7.3f ms, resident memory grown %ld kB (rows: %d)\n", cloning,
                grown, clones.front().RecordCount());
    std::printf("saved bytes equal the loaded file: %s\n", same ? "yes" : "NO");
    fs::remove_all(folder);
    return same ? 0 : 1;
}
