// How long the library manager's "Find" and one title-click sort take over an audio catalogue
// of 100,000 rows, beside a plain loop that does the same matching (and a plain sort of the
// same values) over the same rows held in a vector, measured in the same run.
#include "FileTypes.h"
#include "LibraryFilter.h"
#include "TitleSort.h"

#include "data/Dataset.h"
#include "text/CaseFold.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using platform::data::FieldDef;

constexpr int kRows = 100000;
constexpr int kRuns = 5;
const std::string kSearch = "song 4242";

struct PlainRow {
    std::string artist, song, album, fileName;
};

std::string Artist(int i) { return "Artist " + std::to_string((i * 7919) % 5000); }
std::string Song(int i) { return "Song " + std::to_string(i); }
std::string Album(int i) { return "Album " + std::to_string(i % 9000); }
std::string FileName(int i) { return "track" + std::to_string(i) + ".mp3"; }

platform::data::Dataset MakeCatalogue() {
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
    data.MergeChangeLog();
    return data;
}

struct Times {
    double first = 0; // the first run, which makes the table's shared folded columns and sort orders
    double best = 1e300;
};

// The first and the best of kRuns, in milliseconds.
Times RunTimes(const std::function<void()>& run) {
    Times times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        run();
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (i == 0)
            times.first = took;
        times.best = std::min(times.best, took);
    }
    return times;
}

void Report(const char* what, Times measured, Times baseline) {
    std::printf("%-32s first %8.2f ms  best %8.2f ms   plain loop %8.2f ms   first/plain %5.2f\n", what,
                measured.first, measured.best, baseline.best,
                baseline.best > 0 ? measured.first / baseline.best : 0.0);
}

} // namespace

int main() {
    auto data = MakeCatalogue();
    std::vector<PlainRow> plain;
    plain.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        plain.push_back({Artist(i), Song(i), Album(i), FileName(i)});

    int found = 0;
    const Times find = RunTimes([&] {
        data.SetFiltered(false);
        ApplyLibraryFilter(data, AudioKind, kSearch);
        found = data.RecordCount();
    });
    int plainFound = 0;
    const Times findBaseline = RunTimes([&] {
        plainFound = 0;
        for (const auto& row : plain)
            if (platform::text::ContainsIgnoreCase(row.artist, kSearch) ||
                platform::text::ContainsIgnoreCase(row.fileName, kSearch) ||
                platform::text::ContainsIgnoreCase(row.album, kSearch) ||
                platform::text::ContainsIgnoreCase(row.song, kSearch))
                ++plainFound;
    });
    data.SetFiltered(false);

    // Each run sorts on a fresh column order: the first click on Artist, so the index is made.
    const Times sort = RunTimes([&] {
        TitleSort titles;
        data.SetIndexName("");
        titles.TitleClick(data, 1, "Artist");
        data.First();
    });
    std::vector<std::string> artists;
    const Times sortBaseline = RunTimes([&] {
        artists.clear();
        artists.reserve(plain.size());
        for (const auto& row : plain)
            artists.push_back(row.artist);
        std::stable_sort(artists.begin(), artists.end(), [](const std::string& a, const std::string& b) {
            return platform::text::CompareIgnoreCase(a, b) < 0;
        });
    });

    std::printf("Find and title-click sort over %d catalogue rows (first and best of %d runs; later\n"
                "runs reuse what the first made while the rows stay unchanged)\n", kRows, kRuns);
    Report(("Find \"" + kSearch + "\"").c_str(), find, findBaseline);
    Report("title click (Artist ascending)", sort, sortBaseline);
    std::printf("rows found: %d (plain loop %d)\n", found, plainFound);
    return found == plainFound ? 0 : 1;
}
