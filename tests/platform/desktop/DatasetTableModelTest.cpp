/*
 * Checks the Qt table model over a dataset: rows are the records the dataset shows, under its
 * filter and index, and columns are its fields. The fixture builds three songs and calls Reload,
 * which every test repeats after changing the filter, index or structure so the model reads the
 * dataset again. Edits through setData go into the dataset's fields and are posted, and read-only
 * marks and labels are kept by field name, so they follow the fields across datasets.
 */
#include "desktop/DatasetTableModel.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using platform::data::Dataset;
using platform::data::FieldDef;
using platform::data::Filter;
using platform::desktop::DatasetTableModel;

namespace {

class DatasetTableModelTest : public ::testing::Test {
protected:
    // Artist is only 8 characters wide, which one edit test depends on; Reload comes last so the
    // model sees all three rows.
    void SetUp() override {
        songs.CreateDataSet({FieldDef::AutoIncrement("Row_ID"), FieldDef::String("Artist", 8),
                             FieldDef::Integer("Year"), FieldDef::Boolean("Live")});
        Add("Abba", 1976, false);
        Add("Queen", 1975, true);
        Add("Blur", 1994, false);
        model.Reload();
    }

    // Each record goes through Append, the field setters and Post, so the dataset is back in
    // Browse state between rows.
    void Add(const char* artist, int year, bool live) {
        songs.Append();
        songs.FieldByName("Artist").SetString(artist);
        songs.FieldByName("Year").SetInteger(year);
        songs.FieldByName("Live").SetBoolean(live);
        songs.Post();
    }

    // Reads the display role as text, which is how booleans turn into "True".
    std::string Cell(int row, int column) const {
        return model.data(model.index(row, column)).toString().toStdString();
    }

    Dataset songs;
    // Declared after songs so that it is constructed after the dataset it is given.
    DatasetTableModel model{songs};
};

} // namespace

TEST_F(DatasetTableModelTest, ShowsTheVisibleRowsAndTheirFields) {
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(Cell(1, 1), "Queen");
    EXPECT_EQ(Cell(1, 2), "1975");
    EXPECT_EQ(Cell(1, 3), "True");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Artist");
    // The vertical header is a 1-based record number: row 0 shows 1.
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toInt(), 1);

    // Only Abba and Blur are not live, so after Reload row 1 is Blur.
    songs.SetFilter(Filter::Equals("Live", "FALSE"));
    songs.SetFiltered(true);
    model.Reload();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(Cell(1, 1), "Blur");
}

TEST_F(DatasetTableModelTest, FollowsTheSortOrder) {
    // Descending by Year gives Blur (1994), Abba (1976), Queen (1975).
    songs.AddIndex("YearDescIndex", {{"Year", true}});
    songs.SetIndexName("YearDescIndex");
    model.Reload();
    EXPECT_EQ(Cell(0, 1), "Blur");
    EXPECT_EQ(Cell(2, 1), "Queen");
}

TEST_F(DatasetTableModelTest, LabelsAndReadOnlyColumns) {
    // "ROW_ID" and "artist" still find Row_ID and Artist: field names match without regard to
    // case.
    model.SetDisplayLabel("ROW_ID", "#");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "#");
    EXPECT_EQ(model.ColumnOf("artist"), 1);
    EXPECT_EQ(model.ColumnOf("Genre"), std::nullopt);

    // The auto-increment column can never be edited.
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable); // identity column
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    model.SetFieldReadOnly("Artist", true);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    // A refused edit leaves the stored value as it was.
    EXPECT_FALSE(model.setData(model.index(0, 1), "Nobody"));
    EXPECT_EQ(Cell(0, 1), "Abba");
    model.SetFieldReadOnly("Artist", false);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(DatasetTableModelTest, EditingACellPostsItToTheDataset) {
    // Merging first means ChangeCount counts only the three edits below.
    songs.MergeChangeLog();
    EXPECT_TRUE(model.setData(model.index(2, 1), "Blur and friends"));
    EXPECT_TRUE(model.setData(model.index(2, 2), "1995"));
    EXPECT_TRUE(model.setData(model.index(0, 3), true));
    EXPECT_EQ(Cell(2, 1), "Blur and"); // the column is 8 characters wide
    EXPECT_EQ(Cell(2, 2), "1995");
    EXPECT_EQ(Cell(0, 3), "True");
    // The last edit was on row 0, so the current record is the first (RecNo is 1-based).
    EXPECT_EQ(songs.RecNo(), 1);
    EXPECT_EQ(songs.CurrentState(), Dataset::State::Browse);
    EXPECT_GT(songs.ChangeCount(), 0);
}

// A grid's editor is still open while it writes its cell: the model must not be reset under
// it then, only once the edit is over, and only when the row moved.
TEST_F(DatasetTableModelTest, AnEditThatMovesTheRowShowsTheRowsAgainOnlyAfterTheEdit) {
    // Ascending by Artist gives Abba, Blur, Queen, so row 1 is Blur.
    songs.AddIndex("ArtistIndex", {{"Artist", false}});
    songs.SetIndexName("ArtistIndex");
    model.Reload();
    int resets = 0;
    int changedRow = -1;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex&) { changedRow = from.row(); });

    EXPECT_TRUE(model.setData(model.index(1, 2), "1977")); // Blur's year: the row stays
    EXPECT_EQ(changedRow, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(resets, 0);

    // Renaming Abba to Zappa moves it from first to last; the reset is queued and arrives only
    // once events are processed, and the current record follows it to number 3.
    EXPECT_TRUE(model.setData(model.index(0, 1), "Zappa")); // Abba moves to the end
    EXPECT_EQ(resets, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(Cell(2, 1), "Zappa");
    EXPECT_EQ(songs.RecNo(), 3);
}

// A conversion failure goes to the handler as an exception_ptr; its message names the bad text,
// the cell keeps 1975 and the dataset leaves edit mode.
TEST_F(DatasetTableModelTest, AValueThatDoesNotConvertIsRefusedAndReported) {
    std::vector<std::string> errors;
    model.SetErrorHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        }
    });
    EXPECT_FALSE(model.setData(model.index(1, 2), "nineteen"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("nineteen"), std::string::npos);
    EXPECT_EQ(Cell(1, 2), "1975");
    EXPECT_EQ(songs.CurrentState(), Dataset::State::Browse);
}

// With no fields and no records, every lookup comes back empty.
TEST(DatasetTableModel, AClosedDatasetHasNoCells) {
    Dataset closed;
    DatasetTableModel model(closed);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_EQ(model.ColumnOf("Artist"), std::nullopt);
}

// A window that shows one dataset after another marks fields, not column numbers.
TEST_F(DatasetTableModelTest, LabelsAndReadOnlyMarksFollowTheirFieldsIntoTheNextDataset) {
    // Year is column 2 here, but in the next dataset "year" is column 3 and still read-only
    // because marks match names case-insensitively, while the header shows the new field's own
    // spelling.
    model.SetFieldReadOnly("Year", true); // column 2 here
    model.SetDisplayLabel("Live", "On stage");
    songs.Close();
    songs.CreateDataSet({FieldDef::AutoIncrement("Row_ID"), FieldDef::String("Title", 8),
                         FieldDef::String("Genre", 8), FieldDef::Integer("year"), FieldDef::Boolean("Live")});
    songs.Append();
    songs.FieldByName("Title").SetString("Song 2");
    songs.Post();
    model.Reload();

    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 3)) & Qt::ItemIsEditable) << "Year, in any case";
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "year");
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), "On stage");
}
