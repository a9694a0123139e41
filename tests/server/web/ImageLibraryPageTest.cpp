// The image library page: the thumbnail walk over the catalogue (driven in process, a table
// of moves), the names of thumbnails and copies, clicks on cells, and the page over HTTP.
#include "WebSessionFixture.h"
#include "support/CaseName.h"

#include "DataModule.h"
#include "GeneratedPictures.h"
#include "NaviGridFrame.h"
#include "UserSettings.h"
#include "pages/FormImageLib.h"

#include "image/PictureCodec.h"
#include "web/CurrentSession.h"
#include "web/Edit.h"
#include "web/Grid.h"
#include "web/Image.h"
#include "web/Session.h"

#include <regex>

using namespace sessiontest;
using platform::image::Picture;
using platform::image::Rgb;

namespace {

namespace fs = std::filesystem;

// Qualified name of the thumbnail grid as the browser tests post it; Click(kGrid, "r,c") names a
// cell by its row and column, counted from 0.
constexpr const char* kGrid = "RegionMain.RegionLeft.thumbGrid";

// One catalogue row. Library() writes a picture for each row under pictures/ and lists it in
// Image.xml.
struct PictureRow {
    std::string path;  // relative to the test's folder
    std::string category = "Holiday";
};

// Image.xml listing `rows` with their full paths under `folder`.
std::string ImageXml(const fs::path& folder, const std::vector<PictureRow>& rows) {
    std::string xml =
        R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="Row_ID" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/><FIELD attrname="Filename" fieldtype="string" WIDTH="300"/>)"
        R"(<FIELD attrname="Filesize" fieldtype="i4"/><FIELD attrname="Category" fieldtype="string" WIDTH="100"/>)"
        R"(<FIELD attrname="Fullpath" fieldtype="string" WIDTH="1300"/></FIELDS><PARAMS AUTOINCVALUE="1000"/></METADATA><ROWDATA>)";
    int id = 1;
    for (const auto& row : rows) {
        const fs::path full = folder / row.path;
        // Filename, Category and Fullpath go through XmlAttribute before they are put between
        // quotes, so a name that holds markup, as in the last test, is written as data. Filesize
        // is always 1.
        xml += "<ROW Row_ID=\"" + std::to_string(id++) + "\" Filename=\"" +
               XmlAttribute(full.filename().string()) + "\" Filesize=\"1\" Category=\"" +
               XmlAttribute(row.category) + "\" Fullpath=\"" + XmlAttribute(full.string()) + "\"/>";
    }
    return xml + "</ROWDATA></DATAPACKET>";
}

// A small JPEG of one colour, different for each `n`.
std::string Jpeg(int n) {
    // Each n gets its own red level, so the JPEGs differ in content: n = 3 gives {60, 195, 128}.
    // 20 * n % 256 first repeats between n and n + 64, so the libraries here, of at most 14
    // pictures, never hold two identical pictures.
    const auto level = static_cast<std::uint8_t>(20 * n % 256);
    return platform::image::EncodeJpeg(Picture(32, 24, {level, static_cast<std::uint8_t>(255 - level), 128}), 90);
}

class ImagePageTest : public WebSessionTest {
protected:
    // The picture library `rows`, written under pictures/, in Image.xml, with ImgCat.c1t.
    void Library(const std::vector<PictureRow>& rows) {
        // Pictures are numbered from 1 in row order, the same order in which ImageXml gives out
        // Row_IDs.
        int n = 0;
        for (const auto& row : rows)
            folder.Write("pictures/" + row.path, Jpeg(++n));
        folder.Write("Image.xml", ImageXml(folder / "pictures", rows));
        // The category file has one name per CRLF-ended line. The category test below expects
        // exactly these two, with "Work" second.
        folder.Write("ImgCat.c1t", "Holiday\r\nWork\r\n");
    }
    void Library(int count) {
        std::vector<PictureRow> rows;
        for (int i = 1; i <= count; ++i)
            rows.push_back({"p" + std::to_string(i) + ".jpg"});
        Library(rows);
    }
};

// The page in process on a session of our own, with a grid of `rows` x `columns`.
class ImagePageWalk : public ImagePageTest {
protected:
    // Signs in a user with no access rights and drives the page directly through the in-process
    // session's data module.
    void Open(int rows, int columns) {
        Start({{.name = "dave", .password = "pw", .access = {}}});
        data = &InProcessSession("dave");
        // These are set before the form is created and rendered, so the very first render already
        // lays out a rows x columns grid.
        data->Settings->FColorTheme.ThumbRows = rows;
        data->Settings->FColorTheme.ThumbCols = columns;
        page = &session->CreateForm<TFormImageLib>();
        session->Show(*page);
        // The first render fills FCellMap from the current catalogue row onwards, before any move
        // is made.
        page->OnRender();
    }
    // "cell=Row_ID" of every FCellMap entry, in order.
    std::vector<std::string> Cells() const {
        std::vector<std::string> cells;
        for (const auto& [cell, value] : page->FCellMap)
            cells.push_back(cell + "=" + value.substr(0, value.find('~')));
        return cells;
    }
    std::string CurrentRowId() { return data->Image.Rows().FieldByName("Row_ID").AsString(); }
    // The catalogue row id whose picture the page shows ("" when none).
    std::string ShownPicture() {
        if (!page->imglibFile.Visible())
            return "";
        for (const auto& entry : fs::directory_iterator(folder / "pictures")) {
            const std::string url = platform::web::FilesUrl(PictureCopyName(entry.path()));
            if (url == page->imglibFile.PictureUrl())
                return entry.path().stem().string().substr(1);
        }
        return "?";
    }

    TDataModule1* data = nullptr;
    TFormImageLib* page = nullptr;
};

// The six navigation buttons, each mapped to its click handler in the switch below.
enum class Move { First, Prior, Next, Last, PageUp, PageDown };

struct WalkCase {
    const char* what;
    int pictures, rows, columns;
    std::vector<Move> moves;
    // The cells expected after the moves, written as "r,c=Row_ID". An empty list means the page
    // shows no thumbnails at all.
    std::vector<std::string> cells;  // the FCellMap after the moves
    bool eof;
    std::string shown;  // the picture on the right
};

// Names a failing case by its description.
void PrintTo(const WalkCase& c, std::ostream* out) {
    *out << c.what;
}

class ThumbnailWalk : public ImagePageWalk, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(ThumbnailWalk, ShowsTheRowsFromTheCursorAndLeavesItThere) {
    const auto& c = GetParam();
    Library(c.pictures);
    Open(c.rows, c.columns);
    // The frame is passed as the sender to every handler, as a click on one of its buttons would
    // pass it.
    auto& frame = page->frameNaviGrid1;
    for (Move move : c.moves) {
        switch (move) {
        case Move::First: page->frameNaviGrid1IWbFirstClick(frame); break;
        case Move::Prior: page->frameNaviGrid1IWbPriorClick(frame); break;
        case Move::Next: page->frameNaviGrid1IWbNextClick(frame); break;
        case Move::Last: page->frameNaviGrid1IWbLastClick(frame); break;
        case Move::PageUp: page->frameNaviGrid1imgfPageUpClick(frame); break;
        case Move::PageDown: page->frameNaviGrid1IWPageDownClick(frame); break;
        }
    }
    EXPECT_EQ(Cells(), c.cells);
    EXPECT_EQ(data->Image.Rows().Eof(), c.eof);
    EXPECT_EQ(ShownPicture(), c.shown);
    // A cell of the map shows its row's thumbnail; the others are empty.
    int filled = 0;
    // Counts every grid cell that has a picture URL. There must be exactly one for each map entry,
    // so no cell outside the map shows a stale thumbnail.
    for (int r = 0; r < page->thumbGrid.RowCount(); ++r) {
        for (int col = 0; col < page->thumbGrid.ColumnCount(); ++col)
            filled += page->thumbGrid.Cell(r, col).pictureUrl.empty() ? 0 : 1;
    }
    EXPECT_EQ(filled, static_cast<int>(c.cells.size()));
}

// On a 2 x 2 grid Page Down moves by 4 rows. With 6 pictures it goes from row 1 to row 5, leaving
// 5 and 6. With 5 pictures a second Page Down runs past the end (Eof), empties the grid and keeps
// picture 5 shown. Page Up then brings back rows 1 to 4.
INSTANTIATE_TEST_SUITE_P(Table, ThumbnailWalk, ::testing::Values(
    WalkCase{"fewer rows than cells", 3, 2, 2, {}, {"0,0=1", "0,1=2", "1,0=3"}, false, ""},
    WalkCase{"a full page stops at the last cell", 6, 2, 2, {}, {"0,0=1", "0,1=2", "1,0=3", "1,1=4"}, false, ""},
    WalkCase{"Next moves by one picture", 6, 2, 2, {Move::Next}, {"0,0=2", "0,1=3", "1,0=4", "1,1=5"}, false, "2"},
    WalkCase{"Page Down moves by a page", 6, 2, 2, {Move::PageDown}, {"0,0=5", "0,1=6"}, false, "5"},
    WalkCase{"Page Down past the end", 5, 2, 2, {Move::PageDown, Move::PageDown}, {}, true, "5"},
    WalkCase{"Page Up after running past the end", 5, 2, 2, {Move::PageDown, Move::PageDown, Move::PageUp},
             {"0,0=1", "0,1=2", "1,0=3", "1,1=4"}, false, "1"},
    WalkCase{"Last shows the last picture alone", 5, 2, 2, {Move::Last}, {"0,0=5"}, false, "5"},
    WalkCase{"Last on a single row", 1, 2, 2, {Move::Last}, {}, true, "1"},
    WalkCase{"one row of three columns", 5, 1, 3, {Move::Next, Move::Prior}, {"0,0=1", "0,1=2", "0,2=3"}, false, "1"}),
                         testsupport::NamedBy<&WalkCase::what>{});

TEST_F(ImagePageWalk, ACellClickShowsThePictureAndMovesTheCursorThere) {
    Library(6);
    Open(2, 2);
    // Cell (1,0) is the third cell of a 2 x 2 grid, read row by row, so it holds Row_ID 3.
    page->thumbGridCellClick(1, 0);
    EXPECT_EQ(ShownPicture(), "3");
    EXPECT_EQ(CurrentRowId(), "3");
    // The copy is the picture byte for byte.
    const std::string copy = PictureCopyName(folder / "pictures/p3.jpg");
    EXPECT_EQ(ReadFile("Files/" + copy), ReadFile("pictures/p3.jpg"));
    // The buttons go on from the clicked picture.
    page->frameNaviGrid1IWbNextClick(page->frameNaviGrid1);
    EXPECT_EQ(Cells().front(), "0,0=4");
}

TEST_F(ImagePageWalk, AClickOnAnEmptyCellOrAGonePictureKeepsThePage) {
    Library(3);
    Open(2, 2);
    page->thumbGridCellClick(0, 0);
    ASSERT_EQ(ShownPicture(), "1");
    const std::string shownUrl = page->imglibFile.PictureUrl();
    // With 3 pictures on a 2 x 2 grid, cell (1,1) has no map entry.
    page->thumbGridCellClick(1, 1);  // no picture there
    EXPECT_EQ(page->imglibFile.PictureUrl(), shownUrl);
    // Cell (1,0) stays mapped to row 3, but its file is gone. The expectations below require that
    // the picture shown and the cursor both stay on row 1.
    fs::remove(folder / "pictures/p3.jpg");
    page->thumbGridCellClick(1, 0);
    EXPECT_EQ(page->imglibFile.PictureUrl(), shownUrl);
    EXPECT_EQ(CurrentRowId(), "1");
}

TEST_F(ImagePageWalk, AnUnreadablePictureLeavesItsCellEmptyButMapped) {
    Library(3);
    // Overwrites p2 with bytes that are not a JPEG before the page first renders.
    folder.Write("pictures/p2.jpg", "no picture");
    Open(2, 2);
    EXPECT_EQ(Cells(), (std::vector<std::string>{"0,0=1", "0,1=2", "1,0=3"}));
    EXPECT_TRUE(page->thumbGrid.Cell(0, 1).pictureUrl.empty());
    EXPECT_FALSE(page->thumbGrid.Cell(1, 0).pictureUrl.empty());
}

TEST_F(ImagePageWalk, ACategoryFiltersTheThumbnailsAndAllImagesShowsEveryOne) {
    Library({{"a.jpg", "Holiday"}, {"b.jpg", "Work"}, {"c.jpg", "Holiday"}});
    Open(2, 2);
    // The tree's second top item holds the category nodes read from ImgCat.c1t. Its first top item
    // shows every picture.
    auto& categories = *page->IWTreeView1.Items().at(1);
    ASSERT_EQ(categories.Items().size(), 2u);
    EXPECT_EQ(categories.Items()[1]->Caption(), "Work");
    page->IWIWTreeViewSelectedCategoryClick(*categories.Items()[1]);
    // Only b.jpg, Row_ID 2, has the Work category.
    EXPECT_EQ(Cells(), (std::vector<std::string>{"0,0=2"}));
    page->IWTreeView1IWTreeView1VideoItem0Click(*page->IWTreeView1.Items().at(0));
    EXPECT_EQ(Cells().size(), 3u);
}

TEST_F(ImagePageWalk, SearchShowsThePicturesWhoseNameHoldsTheText) {
    Library(12);
    Open(2, 2);
    // "P1" matches p1, p10, p11 and p12 whatever the case of the letters, and these four fill the
    // 2 x 2 grid exactly.
    page->frameNaviGrid1.IWESearch.SetText("P1");
    page->frameNaviGrid1IWbFindClick(page->frameNaviGrid1.imgfSearch);
    EXPECT_EQ(Cells(), (std::vector<std::string>{"0,0=1", "0,1=10", "1,0=11", "1,1=12"}));
}

TEST_F(ImagePageTest, PicturesOfOneNameInTwoFoldersGetTwoThumbnails) {
    Library({{"one/same.jpg"}, {"two/same.jpg"}});
    // Thumbnails and copies are made straight into Files/, without going through a page.
    const fs::path files = folder / "Files";
    const std::string first = MakeThumbnail(folder / "pictures/one/same.jpg", files, 8, 8);
    const std::string second = MakeThumbnail(folder / "pictures/two/same.jpg", files, 8, 8);
    EXPECT_NE(first, second);
    EXPECT_NE(ReadFile("Files/" + first), ReadFile("Files/" + second));
    EXPECT_NE(PictureCopyName(folder / "pictures/one/same.jpg"), PictureCopyName(folder / "pictures/two/same.jpg"));
    EXPECT_TRUE(first.starts_with("$IMGLX"));
    EXPECT_TRUE(PictureCopyName(folder / "pictures/one/same.jpg").starts_with("$IMGL"));
    EXPECT_TRUE(PictureCopyName(folder / "pictures/one/same.jpg").ends_with(".jpg"));
    // A changed picture gets a new thumbnail, not the stale one.
    folder.Write("pictures/one/same.jpg", Jpeg(9) + std::string(100, '\0'));
    EXPECT_NE(ThumbnailName(folder / "pictures/one/same.jpg", 8, 8), first);
}

TEST_F(ImagePageTest, AThumbnailIsABitmapOfTheUsersSizeAndIsReused) {
    Library(1);
    const fs::path files = folder / "Files";
    const std::string name = MakeThumbnail(folder / "pictures/p1.jpg", files, 50, 30);
    const std::string bmp = ReadFile("Files/" + name);
    // 54 bytes is the size of the standard BMP file and info headers. Width, height and bits per
    // pixel are read at their well-known offsets 18, 22 and 28, and only their low byte is
    // checked, which is enough for 50 and 30.
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bmp[18]), 50);
    EXPECT_EQ(static_cast<unsigned char>(bmp[22]), 30);
    EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 24);
    // Made once: a thumbnail that exists is not made again.
    folder.Write("Files/" + name, "kept");
    EXPECT_EQ(MakeThumbnail(folder / "pictures/p1.jpg", files, 50, 30), name);
    EXPECT_EQ(ReadFile("Files/" + name), "kept");
}

// std::tm counts years from 1900 and months from 0, so Moment(2007, 3, 5, ...) holds tm_year 107
// and tm_mon 2.
std::tm Moment(int year, int month, int day, int hour, int minute, int second) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    return when;
}

TEST(SnapshotNames, AreTheUserAndTheTimeWithoutLeadingZeros) {
    // The name is "$Dsk", then the user as given, then year, month, day, hour, minute and second
    // without padding: 2007-3-5 9:04:07 gives "2007" "3" "5" "9" "4" "7".
    EXPECT_EQ(SnapshotName("bob", Moment(2007, 3, 5, 9, 4, 7)), "$Dskbob200735947.jpg");
    EXPECT_EQ(SnapshotName("Bob", Moment(2007, 12, 31, 23, 59, 0)), "$DskBob2007123123590.jpg");
}

// Over HTTP: the page a user with image access lands on.
class ImagePageHttp : public ImagePageTest {
protected:
    // ImageAccess is the only right given, and the page the browser lands on after signing in is
    // the image page.
    std::unique_ptr<Browser> SignedInToImages(int pictures) {
        Library(pictures);
        Start({{.name = "dave", .password = "pw", .access = {"ImageAccess"}}});
        return SignedIn("dave", "pw");
    }
};

std::vector<std::string> ThumbnailUrls(const std::string& page) {
    // %24 is the percent-encoded '$' of the $IMGLX names. The captured URL also carries the
    // thumbnail's width and height before ".bmp".
    static const std::regex img(R"re(<img src="(/files/%24IMGLX[0-9a-f]+_[0-9]+x[0-9]+\.bmp)")re");
    std::vector<std::string> urls;
    for (std::sregex_iterator it(page.begin(), page.end(), img), end; it != end; ++it)
        urls.push_back((*it)[1]);
    return urls;
}

TEST_F(ImagePageHttp, ShowsAPageOfThumbnailsThatOnlyASessionMayFetch) {
    auto browser = SignedInToImages(14);
    const auto urls = ThumbnailUrls(browser->Page());
    ASSERT_EQ(urls.size(), 12u) << browser->Page();  // the app theme: 3 rows of 4
    ASSERT_EQ(browser->GetFile(urls[0]), 200);
    EXPECT_EQ(browser->Page().substr(0, 2), "BM");
    EXPECT_EQ(browser->LastHeader("Content-Type"), "image/bmp");
    // The stranger has no session cookie, so the file that is served to the signed-in browser is
    // refused with 403.
    Browser stranger(port);
    EXPECT_EQ(stranger.GetFile(urls[0]), 403);
}

// The width and height of the bitmap the browser last fetched.
std::pair<int, int> BitmapSize(const std::string& bmp) {
    // A reply that is too short or is not a bitmap gives {0, 0}, so the comparison fails without
    // reading past the end. Each size is read as the low 16 bits, little-endian, of its header
    // field.
    if (bmp.size() < 26 || bmp.substr(0, 2) != "BM")
        return {0, 0};
    const auto word = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(bmp[at]) | static_cast<unsigned char>(bmp[at + 1]) << 8);
    };
    return {word(18), word(22)};
}

TEST_F(ImagePageHttp, ANewThumbnailSizeShowsOnTheNextImagesPage) {
    auto browser = SignedInToImages(3);
    const auto before = ThumbnailUrls(browser->Page());
    ASSERT_EQ(before.size(), 3u) << browser->Page();

    // Saves a thumbnail size of 48 x 36 from the settings page, then opens the image page again.
    ASSERT_EQ(browser->Menu("Setup"), 200);
    ASSERT_EQ(browser->Click("RegionMain.RegionSave.IWButton1", "",
                             {{"RegionMain.RegionClient.RegImageSettings.eThumbWidth", "48"},
                              {"RegionMain.RegionClient.RegImageSettings.eThumbHeight", "36"}}),
              200);
    ASSERT_EQ(browser->Menu("Images"), 200);
    const auto after = ThumbnailUrls(browser->Page());
    ASSERT_EQ(after.size(), 3u) << browser->Page();

    // The thumbnail made before the change is still served at the size in force at sign-in, while
    // every new URL is a 48 x 36 bitmap.
    ASSERT_EQ(browser->GetFile(before[0]), 200);
    EXPECT_EQ(BitmapSize(browser->Page()), std::make_pair(80, 80));
    for (const auto& url : after) {
        ASSERT_EQ(browser->GetFile(url), 200);
        EXPECT_EQ(BitmapSize(browser->Page()), std::make_pair(48, 36)) << url;
    }
}

TEST_F(ImagePageHttp, AClickOnAThumbnailShowsThePictureAndPageDownTheNextPage) {
    auto browser = SignedInToImages(14);
    // Cell (0,1) holds row 2, so the picture view shows the copy of p2.jpg, byte for byte.
    ASSERT_EQ(browser->Click(kGrid, "0,1"), 200);
    const std::string copy = platform::web::FilesUrl(PictureCopyName(folder / "pictures/p2.jpg"));
    EXPECT_TRUE(browser->Shows("<img src=\"" + copy + "\"")) << browser->Page();
    ASSERT_EQ(browser->GetFile(copy), 200);
    EXPECT_EQ(browser->Page(), ReadFile("pictures/p2.jpg"));

    // With 12 cells, Page Down from row 2 goes to row 14, the last of 14.
    ASSERT_EQ(browser->Click("RegionMain.frameNaviGrid1.IWFrameRegion.imgfPageDown"), 200);
    // From the clicked picture (row 2) a page on: rows 14 alone.
    EXPECT_EQ(ThumbnailUrls(browser->Page()).size(), 1u);
    const std::string last = platform::web::FilesUrl(PictureCopyName(folder / "pictures/p14.jpg"));
    EXPECT_TRUE(browser->Shows("<img src=\"" + last + "\""));
}

// Tab A stands on the first page of thumbnails; tab B of the same session moves elsewhere and
// shows a picture of its own; a thumbnail clicked in tab A shows tab A's picture, with tab A's
// thumbnails, whatever tab B did.
TEST_F(ImagePageHttp, AThumbnailOfAnOlderTabShowsItsOwnPictureWhateverTheOtherTabShows) {
    const std::string navigator = "RegionMain.frameNaviGrid1.IWFrameRegion.";
    const std::vector<std::pair<std::string, std::vector<std::string>>> movesOfTabB = {
        {"Page Down", {"imgfPageDown"}},
        {"Last", {"imgfLast"}},
        {"Next x3", {"imgfNext", "imgfNext", "imgfNext"}},
        {"Next x6", {"imgfNext", "imgfNext", "imgfNext", "imgfNext", "imgfNext", "imgfNext"}},
    };
    // Tab B shares tab A's session cookie, so both tabs drive the same session.
    auto tabA = SignedInToImages(14);
    const auto firstPage = ThumbnailUrls(tabA->Page());
    ASSERT_EQ(firstPage.size(), 12u);
    Browser tabB(port);
    tabB.SetSessionCookie(tabA->SessionCookie());
    // In each round tab A first returns to the first page. Tab B then reloads, moves and clicks
    // its own first cell, and must end up off tab A's page.
    for (const auto& [name, moves] : movesOfTabB) {
        ASSERT_EQ(tabA->Click(navigator + "imgfFirst"), 200);
        ASSERT_EQ(ThumbnailUrls(tabA->Page()), firstPage) << name;
        ASSERT_EQ(tabB.Load("/"), 200);
        for (const auto& move : moves)
            ASSERT_EQ(tabB.Click(navigator + move), 200) << name;
        ASSERT_EQ(tabB.Click(kGrid, "0,0"), 200) << name;
        ASSERT_NE(ThumbnailUrls(tabB.Page()), firstPage) << name << ": tab B moved off the first page";

        // Cell (0,2) on tab A's first page is row 3. The click has to be read against tab A's
        // grid, not against tab B's later position.
        ASSERT_EQ(tabA->Click(kGrid, "0,2"), 200) << name;
        const std::string third = platform::web::FilesUrl(PictureCopyName(folder / "pictures/p3.jpg"));
        EXPECT_TRUE(tabA->Shows("<img src=\"" + third + "\"")) << name << ": " << tabA->Page();
        EXPECT_EQ(ThumbnailUrls(tabA->Page()), firstPage) << name;
        EXPECT_FALSE(tabA->Shows("Nothing was done")) << name;
    }
}

TEST_F(ImagePageHttp, AnEmptyCellClickKeepsThePageWithoutAnAlert) {
    auto browser = SignedInToImages(2);
    // With 2 pictures, cell (2,3), the last cell of the 3 x 4 grid, is empty.
    ASSERT_EQ(browser->Click(kGrid, "2,3"), 200);
    EXPECT_FALSE(browser->Shows("alert(")) << browser->Page();
    EXPECT_EQ(ThumbnailUrls(browser->Page()).size(), 2u);
}

TEST_F(ImagePageHttp, AFileNamedWithMarkupIsShownAsText) {
    Library({{"\"><img src=x onerror=alert(1)>.jpg"}});
    Start({{.name = "dave", .password = "pw", .access = {"ImageAccess"}}});
    auto browser = SignedIn("dave", "pw");
    // The raw markup never reaches the page as a tag, and the alt text carries it entity-escaped.
    EXPECT_EQ(browser->Page().find("<img src=x"), std::string::npos);
    EXPECT_TRUE(browser->Shows("alt=\"&quot;&gt;&lt;img src=x onerror=alert(1)&gt;.jpg\"")) << browser->Page();
    ASSERT_EQ(browser->Click(kGrid, "0,0"), 200);
    const std::string copy = platform::web::FilesUrl(PictureCopyName(folder / "pictures/\"><img src=x onerror=alert(1)>.jpg"));
    EXPECT_TRUE(browser->Shows("<img src=\"" + copy + "\"")) << browser->Page();
}

} // namespace
