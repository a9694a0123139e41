// How long a catalogue of 100,000 rows takes to load and save through Dataset, as the programs
// run it (their own memory settings), against a bare read + pugixml parse and a bare write +
// fsync + rename + folder fsync of the same bytes, in alternated runs (each load in a new process,
// as a program starting up meets it), and what a clone costs. Two catalogues: the generated one of short plain values, and one shaped
// like a user's (mixed scripts, escapes), also laid out one row per line.
#include "Alternated.h"
#include "ColdRun.h"
#include "RealCatalogue.h"
#include "data/Dataset.h"
#include "files/AtomicFile.h"
#include "files/ReadFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100000;
constexpr int kRuns = 11;
constexpr double kLoadGoal = 1.5;          // on the catalogues shaped like a user's
constexpr double kGeneratedLoadGoal = 2.0; // the generated one's values are short and plain
constexpr double kSaveGoal = 1.5;

// Names as tags bring them: accents, ampersands and quotes among plain ones.
const char* const kArtists[] = {"Artist &amp; Band ", "Beyonc\xC3\xA9 ", "Mot\xC3\xB6rhead ",
                                "The &quot;Quoted&quot; ", "Sigur R\xC3\xB3s ", "Plain Artist "};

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
        std::string artist = kArtists[i % std::size(kArtists)] + std::to_string(i % 997);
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

// The same durability work as an atomic save, on the same bytes: the file flushed, renamed over
// the old one, and the folder flushed so that the rename survives a crash.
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
    int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0) {
        std::perror("bare folder flush");
        std::exit(1);
    }
}

long ResidentKilobytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// `bytes` with a line break after each row, as other tools lay a table out.
std::string OneRowPerLine(const std::string& bytes) {
    std::string lines;
    lines.reserve(bytes.size() + bytes.size() / 64);
    std::size_t from = 0;
    for (std::size_t at; (at = bytes.find("/><ROW ", from)) != std::string::npos; from = at + 2) {
        lines.append(bytes, from, at + 2 - from);
        lines += '\n';
    }
    lines.append(bytes, from);
    return lines;
}

// Load through Dataset against a bare read + pugixml parse of the same file, parsed in place (the
// plain program's quickest way: no second copy of the file); prints a line.
// Each load runs in a fresh child process, as when a program opens its catalogue: a Dataset
// kept between runs would reuse memory the baseline's fresh document has to fault in.
bench::PairTimes MeasureLoad(const char* what, const fs::path& file) {
    const bench::PairTimes load = bench::AlternateCold(
        kRuns, [&] { platform::data::Dataset().LoadFromFile(file); },
        [&] {
            std::string read = platform::files::ReadFileBytes(file);
            pugi::xml_document document;
            if (!document.load_buffer_inplace(read.data(), read.size())) std::exit(1);
        });
    std::printf("%-28s %6.1f MB  Dataset load %8.2f ms   read + pugixml %8.2f ms   %.2fx (cold, each in a new "
                "process)\n", what, fs::file_size(file) / 1e6, load.measured, load.baseline, load.Ratio());
    return load;
}

struct SaveFigures {
    bench::PairTimes times;
    bool same; // the saved bytes equal the loaded file's
};

// An atomic save through Dataset against a bare durable write of the same bytes; prints a line.
SaveFigures MeasureSave(const char* what, const fs::path& folder, platform::data::Dataset& dataset,
                        const std::string& bytes) {
    const bench::PairTimes save = bench::Alternate(kRuns, nullptr, [&] { dataset.SaveToFile(folder / "Saved.xml"); },
                                                   [&] { BareWrite(folder / "Bare.xml", bytes); });
    const bool same = platform::files::ReadFileBytes(folder / "Saved.xml") == bytes;
    std::printf("%-28s Dataset save %8.2f ms   write+fsyncs+rename %8.2f ms   %.2fx; saved bytes equal the "
                "file: %s\n", what, save.measured, save.baseline, save.Ratio(), same ? "yes" : "NO");
    return {save, same};
}

} // namespace

int main() {
    char pattern[] = "/tmp/bench_dataset.XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    fs::path folder = pattern;
    const fs::path generated = folder / "Audio.xml";
    const fs::path real = folder / "RealAudio.xml";
    const fs::path lines = folder / "RealAudioLines.xml";
    const std::string generatedBytes = GenerateAudioCatalogue();
    const std::string realBytes = bench::RealShapedAudioCatalogue(kRows);
    platform::files::WriteFileAtomic(generated, generatedBytes);
    platform::files::WriteFileAtomic(real, realBytes);
    platform::files::WriteFileAtomic(lines, OneRowPerLine(realBytes));
    std::printf("%d rows each: the generated catalogue, one shaped like a user's (mixed scripts, as Shelvor\n"
                "saves it) and the same rows one per line; medians of %d alternated runs\n", kRows, kRuns);

    const bench::PairTimes loadLines = MeasureLoad("real-shaped, row per line", lines);
    const bench::PairTimes loadReal = MeasureLoad("real-shaped", real);
    const bench::PairTimes loadGenerated = MeasureLoad("generated", generated);
    platform::data::Dataset dataset;
    dataset.LoadFromFile(real);
    const SaveFigures saveReal = MeasureSave("real-shaped", folder, dataset, realBytes);
    dataset.LoadFromFile(generated);
    const SaveFigures saveGenerated = MeasureSave("generated", folder, dataset, generatedBytes);

    std::vector<double> building;
    for (int run = 0; run < kRuns; ++run)
        building.push_back(bench::Milliseconds([&] { (void)dataset.SaveToBytes(); }));
    long before = ResidentKilobytes();
    std::vector<platform::data::Dataset> clones;
    auto start = Clock::now();
    for (int i = 0; i < 100; ++i) {
        clones.push_back(dataset.Clone());
        (void)clones.back().RecordCount();
    }
    double cloning = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    long grown = ResidentKilobytes() - before;
    std::printf("SaveToBytes (in memory, generated) %8.2f ms\n", bench::Median(building));
    std::printf("100 clones, each counted %8.3f ms, resident memory grown %ld kB (rows: %d)\n", cloning, grown,
                clones.front().RecordCount());

    const double worstRealLoad = std::max(loadReal.Ratio(), loadLines.Ratio());
    const bool same = saveGenerated.same && saveReal.same;
    std::printf("save/write real-shaped %.2fx (its values are escaped and checked character by character; no goal)\n",
                saveReal.times.Ratio());
    std::printf("load/parse real-shaped %.2fx, per line %.2fx (goal <= %.1fx), generated %.2fx (goal <= %.1fx); "
                "save/write generated %.2fx (goal <= %.1fx): %s\n",
                loadReal.Ratio(), loadLines.Ratio(), kLoadGoal, loadGenerated.Ratio(), kGeneratedLoadGoal,
                saveGenerated.times.Ratio(), kSaveGoal,
                bench::Verdict(same && worstRealLoad <= kLoadGoal && loadGenerated.Ratio() <= kGeneratedLoadGoal &&
                               saveGenerated.times.Ratio() <= kSaveGoal));
    fs::remove_all(folder);
    return same ? 0 : 1;
}
