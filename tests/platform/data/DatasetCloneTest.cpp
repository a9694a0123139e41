/*
 * Tests clones of a Dataset, which share one set of rows while each keeps its own cursor, filter
 * and sort. A change made through one clone shows in the next read of the others, and their change
 * count and Generation move together. RowRef and RowRange keep the values they were taken with
 * after the table changes, and clones read on other threads while one clone appends, edits or
 * deletes. AudioWith makes one row per given artist, with Row_ID counting from 1.
 */
#include "DatasetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform::data;
using datasettest::AudioWith;
using datasettest::Column;
using Strings = std::vector<std::string>;

TEST(DatasetClones, ShareRowsButNotCursorFilterOrSort) {
    Dataset audio = AudioWith({"b", "a", "c"});
    Dataset clone = audio.Clone();
    audio.SetFilter(Filter::Equals("Artist", "a"));
    audio.SetFiltered(true);
    clone.AddIndex("Artist", {{"Artist", true}});
    clone.SetIndexName("Artist");
    // The second value of a key is true for descending, so Last puts the clone's cursor on "a".
    clone.Last();

    EXPECT_EQ(Column(audio, "Artist"), (Strings{"a"}));
    EXPECT_EQ(Column(clone, "Artist"), (Strings{"c", "b", "a"}));
    EXPECT_EQ(clone.FieldByName("Artist").AsString(), "a");

    clone.Append();
    clone.FieldByName("Artist").SetString("a");
    clone.Post();
    // The appended "a" passes audio's filter, which raises its count to 2, and it takes Row_ID 4
    // after the three seeded rows.
    EXPECT_EQ(audio.RecordCount(), 2);
    EXPECT_EQ(clone.FieldByName("Row_ID").AsInteger(), 4);

    audio.Edit();
    audio.FieldByName("Artist").SetString("z");
    audio.Post();
    // The filtered "a" under audio's cursor becomes "z", and it heads the clone's descending order
    // in the next read.
    EXPECT_EQ(Column(clone, "Artist"), (Strings{"z", "c", "b", "a"}));
    // The change count belongs to the shared rows, so both clones report the same number.
    EXPECT_EQ(clone.ChangeCount(), audio.ChangeCount());

    // A new clone starts with no index, no filter and its cursor on row 1, whatever its source
    // had, and it sees all four rows in stored order.
    Dataset fresh = clone.Clone();
    EXPECT_EQ(fresh.IndexName(), "");
    EXPECT_FALSE(fresh.Filtered());
    EXPECT_EQ(fresh.RecNo(), 1);
    EXPECT_EQ(Column(fresh, "Row_ID"), (Strings{"1", "2", "3", "4"}));
}

TEST(DatasetClones, CursorOnARowDeletedElsewhereMovesToItsSuccessor) {
    Dataset audio = AudioWith({"a", "b", "c"});
    Dataset clone = audio.Clone();
    clone.Next();
    audio.Next();
    audio.Delete();
    // The clone's cursor was on "b"; once audio deletes that row, the cursor moves to the
    // successor "c", now second.
    EXPECT_EQ(clone.FieldByName("Artist").AsString(), "c");
    EXPECT_EQ(clone.RecNo(), 2);

    audio.Edit(); // on "c"
    clone.Delete();
    audio.FieldByName("Artist").SetString("gone");
    // Posting an edit to a row that another clone deleted throws, and the deletion stands.
    EXPECT_THROW(audio.Post(), std::runtime_error);
    EXPECT_EQ(Column(audio, "Artist"), (Strings{"a"}));
}

TEST(DatasetClones, SnapshotRowsOutliveChanges) {
    Dataset audio = AudioWith({"a", "b"});
    RowRef first = audio.VisibleRow(0);
    audio.EmptyDataSet();
    // The RowRef still reads the emptied row's artist, held in field 1.
    EXPECT_EQ(first.StoredValue(1), "a");
    EXPECT_TRUE(audio.IsEmpty());
}

TEST(DatasetClones, ReadersOnOtherThreadsWhileOneAppends) {
    Dataset audio = AudioWith({"seed"});
    constexpr int kAppends = 2000;
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    std::atomic<int> failures{0};
    for (int r = 0; r < 4; ++r) {
        // Each reader owns its own clone, captured by value; mutable lets it move the cursor and
        // set a filter. Odd readers filter on "7" and even ones see every row.
        readers.emplace_back([clone = audio.Clone(), &done, &failures, r]() mutable {
            if (r % 2) {
                clone.SetFilter(Filter::Contains("Artist", "7"));
                clone.SetFiltered(true);
            }
            int lastCount = 0;
            while (!done.load()) {
                int count = clone.RecordCount();
                // Appends only add rows, so a falling count for an unfiltered reader counts as a
                // failure.
                if (r % 2 == 0 && count < lastCount) ++failures; // rows only ever grow
                lastCount = count;
                for (clone.First(); !clone.Eof(); clone.Next()) {
                    std::string artist = clone.FieldByName("Artist").AsString();
                    // Each appended row gets a non-empty artist before Post, so an empty artist
                    // counts as a failure, as does one without a 7 for a filtered reader.
                    if (artist.empty() || (r % 2 && artist.find('7') == std::string::npos)) ++failures;
                }
            }
        });
    }
    for (int i = 0; i < kAppends; ++i) {
        audio.Append();
        audio.FieldByName("Artist").SetString("artist " + std::to_string(i));
        audio.Post();
    }
    done = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(failures.load(), 0);
    // The seed plus 2000 appends gives 2001 rows, and a last Row_ID of 2001 shows the ids ran
    // without gaps.
    EXPECT_EQ(audio.RecordCount(), kAppends + 1);
    audio.Last();
    EXPECT_EQ(audio.FieldByName("Row_ID").AsInteger(), kAppends + 1);
}

TEST(DatasetClones, ValueAtReadsTheViewAsVisibleRowDoes) {
    Dataset audio = AudioWith({"b", "a", "c"});
    Dataset sorted = audio.Clone();
    sorted.AddIndex("ByArtist", {{"Artist"}});
    sorted.SetIndexName("ByArtist");
    const auto artist = *sorted.FieldIndex("Artist");
    // ValueAt takes a position in this clone's sorted view, so row 0 is "a" rather than the stored
    // first "b".
    EXPECT_EQ(sorted.ValueAt(0, artist), "a");
    for (std::size_t row = 0; row < 3; ++row)
        EXPECT_EQ(sorted.ValueAt(row, artist), sorted.VisibleRow(row).AsString(artist));
    // A row at the count, or a field index equal to FieldCount, is out of range.
    EXPECT_THROW(sorted.ValueAt(3, artist), std::out_of_range);
    EXPECT_THROW(sorted.ValueAt(0, sorted.FieldCount()), std::out_of_range);
    audio.Append();
    audio.FieldByName("Artist").SetString("0");
    audio.Post();
    // The "0" appended through audio sorts before "a" in this clone's view.
    EXPECT_EQ(sorted.ValueAt(0, artist), "0") << "a change by another clone is seen";
}

TEST(DatasetClones, RowsReadFromAFileOutliveTheTable) {
    Dataset audio = AudioWith({"kept"});
    const std::string saved = audio.SaveToBytes();
    Dataset table;
    table.LoadFromBytes(saved);
    RowRef row = table.VisibleRow(0);
    std::vector<RowRef> rows = table.Rows();
    table.Close();
    table.LoadFromBytes(saved); // new rows over the heap the old ones may have left
    table.Close();
    const auto artist = *audio.FieldIndex("Artist");
    EXPECT_EQ(row.AsString(artist), "kept");
    // Both the single RowRef and the copied vector still read "kept" after the table is closed,
    // reloaded and closed again; audio's field index works here because the schema is the same.
    EXPECT_EQ(rows.at(0).StoredValue(artist), "kept");
}

TEST(DatasetClones, GenerationRisesWithEveryChangeAndDiffersBetweenTables) {
    Dataset audio = AudioWith({"a", "b"});
    Dataset clone = audio.Clone();
    const auto start = audio.Generation();
    clone.Append();
    clone.Post();
    // Append and Post through one clone raise the Generation that both report by one, and the
    // Delete below raises it again.
    EXPECT_EQ(audio.Generation(), start + 1);
    audio.Delete();
    EXPECT_EQ(clone.Generation(), start + 2);
    // Merging the change log is not counted as a row change either.
    audio.MergeChangeLog();
    (void)audio.SaveToBytes();
    EXPECT_EQ(audio.Generation(), start + 2) << "saving changes no row";
    clone.EmptyDataSet();
    EXPECT_EQ(audio.Generation(), start + 3);
    Dataset other;
    other.LoadFromBytes(audio.SaveToBytes());
    Dataset again;
    again.LoadFromBytes(audio.SaveToBytes());
    // Two loads of the same bytes get different generations, and neither equals audio's.
    EXPECT_NE(other.Generation(), again.Generation());
    EXPECT_NE(other.Generation(), audio.Generation());
    // A Dataset with nothing loaded throws when asked for its generation.
    EXPECT_THROW(Dataset().Generation(), std::runtime_error);
}

TEST(DatasetClones, GridReadersOnOtherThreadsWhileAnotherClonesEditsAndDeletes) {
    Dataset table;
    {
        Dataset seed = AudioWith({});
        for (int i = 0; i < 300; ++i) {
            seed.Append();
            seed.FieldByName("Artist").SetString("artist " + std::to_string(i));
            seed.Post();
        }
        table.LoadFromBytes(seed.SaveToBytes()); // rows of a file, then edited ones
    }
    const auto artist = *table.FieldIndex("Artist");
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([clone = table.Clone(), artist, &done, &failures, r]() mutable {
            while (!done.load()) {
                const std::size_t count = static_cast<std::size_t>(clone.RecordCount());
                try {
                    // The count was taken before this pass, so a deletion by the writer can put a
                    // row out of range; the reader then starts over.
                    for (std::size_t row = 0; row < count; ++row) {
                        const std::string value = r % 2 ? clone.ValueAt(row, artist)
                                                        : clone.VisibleRow(row).AsString(artist);
                        if (!value.starts_with("artist ")) ++failures;
                    }
                } catch (const std::out_of_range&) {
                    // rows were deleted since the count: read the table again
                }
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        table.SetRecNo(1 + i % 100);
        table.Edit();
        table.FieldByName("Artist").SetString("artist edited " + std::to_string(i));
        table.Post();
        // Deletes happen for i = 0, 3, …, 198, which is 67 rows; edited names still start with
        // "artist ", so readers accept them.
        if (i % 3 == 0) table.Delete();
    }
    done = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(table.RecordCount(), 300 - 67);
}

TEST(DatasetClones, SearchesFollowChangesMadeThroughOtherClones) {
    // A search ignoring case scans a folded copy of its column shared by the clones; every
    // change must be seen by the next search of each.
    Dataset audio = AudioWith({"Rock", "Jazz", "rockabilly"});
    // The filter ignores case, so "ROCK" matches "Rock" and "rockabilly" but not "Jazz".
    Dataset searcher = audio.Clone();
    searcher.SetFilter(Filter::Contains("Artist", "ROCK", Case::Ignore));
    searcher.SetFiltered(true);
    EXPECT_EQ(Column(searcher, "Artist"), (Strings{"Rock", "rockabilly"}));

    audio.Append();
    audio.FieldByName("Artist").SetString("Punk ROCK");
    audio.Post();
    audio.First();
    audio.Edit();
    audio.FieldByName("Artist").SetString("Blues");
    audio.Post();
    // Renaming "Rock" to "Blues" drops that row and the appended "Punk ROCK" joins; matches keep
    // stored order.
    EXPECT_EQ(Column(searcher, "Artist"), (Strings{"rockabilly", "Punk ROCK"}));

    Dataset other = audio.Clone();
    other.SetFilter(Filter::AnyOf({Filter::Contains("Artist", "jazz", Case::Ignore),
                                   Filter::Equals("Artist", "Blues")}));
    other.SetFiltered(true);
    // AnyOf keeps a row when either filter matches it; "Blues" is the first stored row, so it
    // comes before "Jazz".
    EXPECT_EQ(Column(other, "Artist"), (Strings{"Blues", "Jazz"}));
}

TEST(DatasetClones, SortsFollowChangesMadeThroughOtherClones) {
    // Clones sorting by the same keys share one order of the rows; every change must be seen
    // by the next view of each, and other keys give their own order.
    Dataset audio = AudioWith({"b", "D", "a"});
    Dataset up = audio.Clone();
    // A false second value sorts ascending, ignoring case, so "D" falls after "b".
    up.AddIndex("Artist", {{"Artist", false}});
    up.SetIndexName("Artist");
    Dataset down = audio.Clone();
    down.AddIndex("ArtistDown", {{"Artist", true}});
    down.SetIndexName("ArtistDown");
    Dataset alsoUp = audio.Clone();
    alsoUp.AddIndex("Artist", {{"Artist", false}});
    alsoUp.SetIndexName("Artist");
    EXPECT_EQ(Column(up, "Artist"), (Strings{"a", "b", "D"}));
    EXPECT_EQ(Column(down, "Artist"), (Strings{"D", "b", "a"}));
    EXPECT_EQ(Column(alsoUp, "Artist"), (Strings{"a", "b", "D"}));

    audio.Append();
    audio.FieldByName("Artist").SetString("C");
    audio.Post();
    audio.First();
    audio.Edit();
    audio.FieldByName("Artist").SetString("e"); // was "b"
    audio.Post();
    // The first row "b", now "e", moves to the end, and the appended "C" falls between "a" and
    // "D".
    EXPECT_EQ(Column(up, "Artist"), (Strings{"a", "C", "D", "e"}));
    EXPECT_EQ(Column(down, "Artist"), (Strings{"e", "D", "C", "a"}));

    alsoUp.SetFilter(Filter::Contains("Artist", "d", Case::Ignore));
    alsoUp.SetFiltered(true);
    // The filter applies on top of the sorted view, and only "D" contains a d once case is
    // ignored.
    EXPECT_EQ(Column(alsoUp, "Artist"), (Strings{"D"}));
}

// A range of rows read while another clone changes the table stays the rows it was taken
// with, in the order of its own view (sorted here), cut to the rows there were.
TEST(DatasetClones, ARangeOfRowsStaysAsTakenWhileAnotherCloneChangesTheTable) {
    Dataset audio = AudioWith({"b", "a", "c", "d"});
    Dataset other = audio.Clone();
    audio.AddIndex("Artist", {{"Artist", false}});
    audio.SetIndexName("Artist");
    const std::size_t artist = *audio.FieldIndex("Artist");
    // The range starts at visible position 1 and takes up to 10 rows; with four rows it holds b, c
    // and d.
    const RowRange range = audio.VisibleRows(1, 10);
    ASSERT_EQ(range.Size(), 3u);
    const std::uint64_t bookmark = audio.BookmarkAt(1);
    other.First();
    other.Delete();  // "b", the range's first row
    other.Append();
    other.FieldByName("Artist").SetString("bb");
    other.Post();
    std::string converted;
    // The range still gives the deleted "b" and leaves out the appended "bb".
    EXPECT_EQ(range.Text(0, artist, converted), "b");
    EXPECT_EQ(range.Text(1, artist, converted), "c");
    EXPECT_EQ(range.Text(2, artist, converted), "d");
    EXPECT_EQ(range.Bookmark(0), bookmark);
    // The range keeps the bookmark of "b", but audio no longer shows that row.
    EXPECT_FALSE(audio.ShowsBookmark(bookmark));
    // A start past the last of the four rows gives an empty range rather than throwing.
    EXPECT_EQ(audio.VisibleRows(5, 10).Size(), 0u);
    EXPECT_THROW(range.Text(3, artist, converted), std::out_of_range);
}
