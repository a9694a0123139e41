// How long the library manager's first "Find" and first title-click sort take over an audio
// catalogue of 100,000 rows (each run on a fresh version of the rows, as after an edit or a
// scan, so that nothing made by a run before is reused), beside plain code doing the same work
// over the same values: a loop that folds each of the four searched columns with the same
// folding (NFC and full case folding) and looks for the folded text, an ASCII-lower and find
// loop (which misses "ÉCOLE" for "école": the rows it finds are printed beside), and
// std::stable_sort of the rows by artist, collating at each comparison in the same root order.
// Two catalogues: the generated one of short plain values, and one shaped like a user's (mixed
// scripts, as Shelvor saves it). Medians of alternated runs.
#include "Alternated.h"
#include "FileTypes.h"
#include "LibraryFilter.h"
#include "RealCatalogue.h"
#include "TitleSort.h"

#include "data/Dataset.h"
#include "files/AtomicFile.h"
#include "text/CaseFold.h"
#include "text/Collation.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::data::FieldDef;

constexpr int kRows = 100000;
constexpr int kRuns = 7;
constexpr double kGoal = 2.0;
const std::string kSearch = "song 4242";

struct PlainRow {
    std::string artist, song, album, fileName;
};

// Values as tags bring them: mostly plain, some accented, mixed case, many artists shared.
const char* const kArtistNames[] = {"Artist ", "the artist ", "Beyonc\xC3\xA9 ", "ARTIST ", "Mot\xC3\xB6rhead "};
std::string Artist(int i) {
    const int n = (i * 7919) % 5000;
    return kArtistNames[n % std::size(kArtistNames)] + std::to_string(n);
}
std::string Song(int i) { return (i % 3 ? "Song " : "song ") + std::to_string(i); }
std::string Album(int i) { return "Album " + std::to_string(i % 9000); }
std::string FileName(int i) { return "track" + std::to_string(i) + ".mp3"; }

// The catalogue as the programs have it: saved and loaded from its file.
platform::data::Dataset MakeCatalogue(const fs::path& file) {
    platform::data::Dataset data;
    data.CreateDataSet({FieldDef::AutoIncrement("Row_ID"), FieldDef::String("Artist", 100),
                        FieldDef::String("Song", 100), FieldDef::String("Album", 50),
                        FieldDef::String("FileName", 300), FieldDef::String("FullPath", 1300)});
    for (int i = 0; i < kRows; ++i) {
        data.Append();
        data.FieldByName("Artist").SetString(Artist(i));
        data.FieldByName("Song").SetString(Song(i));
        data.FieldByName("Album").SetString(Album(i));
        data.FieldByName("FileName").SetString(FileName(i));
        data.FieldByName("FullPath").SetString("/music/" + FileName(i));
        data.Post();
    }
    data.SaveToFile(file);
    platform::data::Dataset loaded;
    loaded.LoadFromFile(file);
    return loaded;
}

// A new version of the rows: one path edited, as a rename would. Nothing derived from the
// version before stays current.
void NewVersion(platform::data::Dataset& data, int run) {
    data.SetFiltered(false);
    data.SetIndexName("");
    data.SetRecNo(1 + run);
    data.Edit();
    data.FieldByName("FullPath").SetString("/music/renamed/" + std::to_string(run) + ".mp3");
    data.Post();
    (void)data.RecordCount(); // the plain view, made before the clock starts
}

std::string LowerAscii(const std::string& text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return lowered;
}

struct Catalogue {
    const char* name;
    platform::data::Dataset data;
    std::vector<PlainRow> plain; // the searched columns, as the plain loops have them
};

// The four searched columns of every row, read back from the loaded catalogue.
std::vector<PlainRow> PlainRows(platform::data::Dataset& data) {
    std::vector<PlainRow> rows;
    rows.reserve(std::size_t(data.RecordCount()));
    for (data.First(); !data.Eof(); data.Next())
        rows.push_back({data.FieldByName("Artist").AsString(), data.FieldByName("Song").AsString(),
                        data.FieldByName("Album").AsString(), data.FieldByName("FileName").AsString()});
    return rows;
}

platform::data::Dataset LoadSaved(const fs::path& file, const std::string& bytes) {
    platform::files::WriteFileAtomic(file, bytes);
    platform::data::Dataset loaded;
    loaded.LoadFromFile(file);
    return loaded;
}

// How many rows hold `holds` in any of the searched columns.
int CountHolding(const std::vector<PlainRow>& rows, const std::function<bool(const std::string&)>& holds) {
    int found = 0;
    for (const auto& row : rows)
        found += holds(row.artist) || holds(row.fileName) || holds(row.album) || holds(row.song);
    return found;
}

struct FindFigures {
    double find, folding, ascii; // medians, ms
    int found, foldingFound, asciiFound;
    double Ratio() const { return folding > 0 ? find / folding : 0.0; }
};

// The first Find of `search`, the folding loop and the ASCII loop, in turns; prints a line.
FindFigures MeasureFind(Catalogue& catalogue, const std::string& search, int& run) {
    FindFigures figures{};
    std::vector<double> find, folding, ascii;
    const std::string folded = platform::text::FoldCase(search);
    const std::string lowered = LowerAscii(search);
    std::string scratch;
    for (int turn = 0; turn < kRuns; ++turn) {
        NewVersion(catalogue.data, run++);
        find.push_back(bench::Milliseconds([&] {
            ApplyLibraryFilter(catalogue.data, AudioKind, search);
            figures.found = catalogue.data.RecordCount();
        }));
        folding.push_back(bench::Milliseconds([&] {
            figures.foldingFound = CountHolding(catalogue.plain, [&](const std::string& value) {
                scratch.clear();
                platform::text::AppendFolded(scratch, value);
                return scratch.find(folded) != std::string::npos;
            });
        }));
        ascii.push_back(bench::Milliseconds([&] {
            figures.asciiFound = CountHolding(catalogue.plain, [&](const std::string& value) {
                scratch.assign(value);
                for (char& c : scratch)
                    if (c >= 'A' && c <= 'Z')
                        c = static_cast<char>(c + 32);
                return scratch.find(lowered) != std::string::npos;
            });
        }));
    }
    figures.find = bench::Median(find);
    figures.folding = bench::Median(folding);
    figures.ascii = bench::Median(ascii);
    std::printf("%-12s Find %-14s first %7.2f ms (%6d rows)  folding loop %7.2f ms (%6d)  ASCII loop %7.2f ms "
                "(%6d)  %.2fx folding, %.2fx ASCII\n",
                catalogue.name, ("\"" + search + "\"").c_str(), figures.find, figures.found, figures.folding,
                figures.foldingFound, figures.ascii, figures.asciiFound, figures.Ratio(),
                figures.ascii > 0 ? figures.find / figures.ascii : 0.0);
    return figures;
}

// The first title click on Artist against a stable sort of the same values by `less`; prints a
// line. False when the first artists differ.
bool MeasureSort(Catalogue& catalogue, const char* baseline,
                 const std::function<bool(const std::string&, const std::string&)>& less, int& run,
                 double& ratio) {
    std::vector<const PlainRow*> byArtist;
    std::string firstArtist;
    const bench::PairTimes sort = bench::Alternate(
        kRuns, [&] { NewVersion(catalogue.data, run++); },
        [&] {
            TitleSort titles;
            titles.TitleClick(catalogue.data, 1, "Artist");
            catalogue.data.First();
            firstArtist = catalogue.data.FieldByName("Artist").AsString();
        },
        [&] {
            byArtist.clear();
            byArtist.reserve(catalogue.plain.size());
            for (const auto& row : catalogue.plain)
                byArtist.push_back(&row);
            std::stable_sort(byArtist.begin(), byArtist.end(),
                             [&](const PlainRow* a, const PlainRow* b) { return less(a->artist, b->artist); });
        });
    ratio = sort.Ratio();
    std::printf("%-12s title click (Artist) first %7.2f ms   %-24s %7.2f ms   %.2fx; first artist \"%s\" "
                "(plain \"%s\")\n",
                catalogue.name, sort.measured, baseline, sort.baseline, ratio, firstArtist.c_str(),
                byArtist.front()->artist.c_str());
    return firstArtist == byArtist.front()->artist;
}

} // namespace

int main() {
    char folder[] = "/tmp/bench_filter.XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    Catalogue generated{"generated", MakeCatalogue(fs::path(folder) / "Audio.xml"), {}};
    Catalogue real{"real-shaped", LoadSaved(fs::path(folder) / "RealAudio.xml", bench::RealShapedAudioCatalogue(kRows)),
                   {}};
    fs::remove_all(folder);
    generated.plain = PlainRows(generated.data);
    real.plain = PlainRows(real.data);

    std::printf("First Find and first title-click sort over %d catalogue rows, each run on a fresh version\n"
                "of the rows; medians of %d alternated runs\n", kRows, kRuns);
    int run = 0;
    bool same = true;
    double worstFind = 0;
    for (auto [catalogue, search] : {std::pair{&generated, kSearch}, std::pair{&real, std::string("école")},
                                     std::pair{&real, std::string("love")}}) {
        const FindFigures find = MeasureFind(*catalogue, search, run);
        same = same && find.found == find.foldingFound;
        worstFind = std::max(worstFind, find.Ratio());
    }
    double generatedSort = 0, realSort = 0;
    const auto collating = [](const std::string& a, const std::string& b) {
        return platform::text::CompareForSort(a, b) < 0;
    };
    same = MeasureSort(generated, "stable_sort collating", collating, run, generatedSort) && same;
    same = MeasureSort(real, "stable_sort collating", collating, run, realSort) && same;
    std::printf("rows found and first artists %s the plain loops'\n", same ? "equal" : "DIFFER FROM");
    std::printf("find at most %.2fx the folding loop, sort generated %.2fx, real-shaped %.2fx (goal <= %.1fx each): "
                "%s\n", worstFind, generatedSort, realSort, kGoal,
                bench::Verdict(same && worstFind <= kGoal && generatedSort <= kGoal && realSort <= kGoal));
    return same ? 0 : 1;
}
