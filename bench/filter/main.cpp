// How long the library manager's first "Find" and first title-click sort take over an audio
// catalogue of 100,000 rows (each run on a fresh version of the rows, as after an edit or a
// scan, so that nothing made by a run before is reused), beside plain code doing the same work
// over the same values: an ASCII-lower and find loop over the four searched columns, and
// std::stable_sort of the rows by artist with strcasecmp. Medians of alternated runs.
#include "Alternated.h"
#include "FileTypes.h"
#include "LibraryFilter.h"
#include "TitleSort.h"

#include "data/Dataset.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <strings.h>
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

void Report(const char* what, const bench::PairTimes& times, const char* baseline) {
    std::printf("%-30s first %8.2f ms   %-22s %8.2f ms   %5.2fx\n", what, times.measured, baseline,
                times.baseline, times.Ratio());
}

} // namespace

int main() {
    char folder[] = "/tmp/bench_filter.XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    auto data = MakeCatalogue(fs::path(folder) / "Audio.xml");
    fs::remove_all(folder);
    std::vector<PlainRow> plain;
    plain.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        plain.push_back({Artist(i), Song(i), Album(i), FileName(i)});

    int run = 0;
    int found = 0;
    int plainFound = 0;
    const std::string needle = LowerAscii(kSearch);
    const bench::PairTimes find = bench::Alternate(
        kRuns, [&] { NewVersion(data, run++); },
        [&] {
            ApplyLibraryFilter(data, AudioKind, kSearch);
            found = data.RecordCount();
        },
        [&] {
            plainFound = 0;
            std::string lowered;
            const auto holds = [&](const std::string& value) {
                lowered.assign(value);
                for (char& c : lowered)
                    if (c >= 'A' && c <= 'Z')
                        c = static_cast<char>(c + 32);
                return lowered.find(needle) != std::string::npos;
            };
            for (const auto& row : plain)
                plainFound += holds(row.artist) || holds(row.fileName) || holds(row.album) || holds(row.song);
        });

    std::vector<const PlainRow*> byArtist;
    std::string firstArtist;
    const bench::PairTimes sort = bench::Alternate(
        kRuns, [&] { NewVersion(data, run++); },
        [&] {
            TitleSort titles;
            titles.TitleClick(data, 1, "Artist");
            data.First();
            firstArtist = data.FieldByName("Artist").AsString();
        },
        [&] {
            byArtist.clear();
            byArtist.reserve(plain.size());
            for (const auto& row : plain)
                byArtist.push_back(&row);
            std::stable_sort(byArtist.begin(), byArtist.end(), [](const PlainRow* a, const PlainRow* b) {
                return ::strcasecmp(a->artist.c_str(), b->artist.c_str()) < 0;
            });
        });

    std::printf("First Find and first title-click sort over %d catalogue rows, each run on a fresh version\n"
                "of the rows; medians of %d alternated runs\n", kRows, kRuns);
    Report(("Find \"" + kSearch + "\"").c_str(), find, "ASCII-lower + find");
    Report("title click (Artist ascending)", sort, "stable_sort strcasecmp");
    std::printf("rows found: %d (plain loop %d); first artist \"%s\" (plain \"%s\")\n", found, plainFound,
                firstArtist.c_str(), byArtist.front()->artist.c_str());
    const bool same = found == plainFound && firstArtist == byArtist.front()->artist;
    std::printf("find %.2fx, sort %.2fx (goal <= %.1fx each): %s\n", find.Ratio(), sort.Ratio(), kGoal,
                bench::Verdict(same && find.Ratio() <= kGoal && sort.Ratio() <= kGoal));
    return same ? 0 : 1;
}
