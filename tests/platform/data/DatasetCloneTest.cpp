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
    clone.Last();

    EXPECT_EQ(Column(audio, "Artist"), (Strings{"a"}));
    EXPECT_EQ(Column(clone, "Artist"), (Strings{"c", "b", "a"}));
    EXPECT_EQ(clone.FieldByName("Artist").AsString(), "a");

    clone.Append();
    clone.FieldByName("Artist").SetString("a");
    clone.Post();
    EXPECT_EQ(audio.RecordCount(), 2);
    EXPECT_EQ(clone.FieldByName("Row_ID").AsInteger(), 4);

    audio.Edit();
    audio.FieldByName("Artist").SetString("z");
    audio.Post();
    EXPECT_EQ(Column(clone, "Artist"), (Strings{"z", "c", "b", "a"}));
    EXPECT_EQ(clone.ChangeCount(), audio.ChangeCount());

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
    EXPECT_EQ(clone.FieldByName("Artist").AsString(), "c");
    EXPECT_EQ(clone.RecNo(), 2);

    audio.Edit(); // on "c"
    clone.Delete();
    audio.FieldByName("Artist").SetString("gone");
    EXPECT_THROW(audio.Post(), std::runtime_error);
    EXPECT_EQ(Column(audio, "Artist"), (Strings{"a"}));
}

TEST(DatasetClones, SnapshotRowsOutliveChanges) {
    Dataset audio = AudioWith({"a", "b"});
    RowRef first = audio.VisibleRow(0);
    audio.EmptyDataSet();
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
        readers.emplace_back([clone = audio.Clone(), &done, &failures, r]() mutable {
            if (r % 2) {
                clone.SetFilter(Filter::Contains("Artist", "7"));
                clone.SetFiltered(true);
            }
            int lastCount = 0;
            while (!done.load()) {
                int count = clone.RecordCount();
                if (r % 2 == 0 && count < lastCount) ++failures; // rows only ever grow
                lastCount = count;
                for (clone.First(); !clone.Eof(); clone.Next()) {
                    std::string artist = clone.FieldByName("Artist").AsString();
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
    EXPECT_EQ(audio.RecordCount(), kAppends + 1);
    audio.Last();
    EXPECT_EQ(audio.FieldByName("Row_ID").AsInteger(), kAppends + 1);
}
