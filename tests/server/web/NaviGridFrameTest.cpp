// The grid navigation frame on a page of the audio kind, driven in process: the layout of its
// picture buttons, paging and moving at the ends of the catalogue, searching with quotes, and
// Stop on the user's personal stream.
#include "WebSessionFixture.h"

#include "DataModule.h"
#include "NaviGridFrame.h"
#include "UserSettings.h"

#include "web/CurrentSession.h"
#include "web/Edit.h"
#include "web/Image.h"
#include "web/Session.h"

using namespace sessiontest;

namespace {

// A page of a library kind holding the frame, as the audio, video and image pages will.
class LibraryPage : public HalvikPage {
public:
    // Puts a navigation frame into RegionMain. The page kind decides which catalogue the frame's
    // buttons move.
    explicit LibraryPage(TPageKind kind)
        : HalvikPage("LibraryPage", kind), frame(RegionMain.Add<TframeNaviGrid>("frame")) {}
    TframeNaviGrid& frame;
};

std::string CatalogueXml(int rows) {
    std::string xml =
        R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="Row_ID" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/><FIELD attrname="Artist" fieldtype="string" WIDTH="100"/>)"
        R"(<FIELD attrname="Song" fieldtype="string" WIDTH="100"/><FIELD attrname="Album" fieldtype="string" WIDTH="50"/>)"
        R"(<FIELD attrname="FileName" fieldtype="string" WIDTH="300"/><FIELD attrname="FullPath" fieldtype="string" WIDTH="1300"/>)"
        R"(</FIELDS><PARAMS/></METADATA><ROWDATA>)";
    for (int i = 1; i <= rows; ++i) {
        const std::string n = std::to_string(i);
        // Row 3's artist is O'Hara (&apos; is the XML escape), so the search test has a quote to
        // match.
        xml += "<ROW Row_ID=\"" + n + "\" Artist=\"" + (i == 3 ? "O&apos;Hara" : "Artist " + n) +
               "\" Song=\"Song " + n + "\" Album=\"A\" FileName=\"s" + n + ".mp3\" FullPath=\"/m/s" + n + ".mp3\"/>";
    }
    return xml + "</ROWDATA></DATAPACKET>";
}

class NaviGrid : public WebSessionTest {
protected:
    void Open(TPageKind kind, int rows) {
        folder.Write("Audio.xml", CatalogueXml(rows));
        Start({{.name = "dave", .password = "pw"}});
        data = &InProcessSession("dave");
        // Four grid rows make a page: Page Down from row 1 lands on row 5.
        data->Settings->GridRows = 4;
        page = &session->CreateForm<LibraryPage>(kind);
        session->Show(*page);
    }
    // The audio catalogue's current record number, counted from 1.
    int Row() { return data->Audio.Rows().RecNo(); }

    TDataModule1* data = nullptr;
    LibraryPage* page = nullptr;
};

TEST_F(NaviGrid, ButtonsStandThreePixelsApartAfterTheirPictures) {
    Open(TPageKind::Audio, 10);
    TframeNaviGrid& f = page->frame;
    f.ApplyThemeImages();
    // The theme's navigation pictures are 49 x 21; the region is 46 high.
    EXPECT_EQ(f.imgfSearch.Left(), 110);
    EXPECT_EQ(f.imgfPlay.Left(), 220);
    EXPECT_EQ(f.imgfStop.Left(), 272);
    EXPECT_EQ(f.imgfPageUp.Left(), 324);
    EXPECT_EQ(f.imgfFirst.Left(), 376);
    EXPECT_EQ(f.imgfPageDown.Left(), 584);
    EXPECT_EQ(f.imgfNext.Top(), 12);
    EXPECT_EQ(f.IWESearch.Top(), 12);
    // The image-page layout starts at Page Up, on Play's place, and packs the buttons after it.
    f.ArrangeButtons(true);
    EXPECT_EQ(f.imgfPageUp.Left(), 220) << "on the image page Page Up stands where Play stands";
    EXPECT_EQ(f.imgfFirst.Left(), 272);
}

TEST_F(NaviGrid, AMissingPictureEndsTheArrangementAtItsButton) {
    Open(TPageKind::Audio, 10);
    TframeNaviGrid& f = page->frame;
    f.ApplyThemeImages();
    const int lastLeft = f.imgfLast.Left();
    // Next's picture is missing, and First's picture is given as a file written below.
    f.imgfNext.SetPictureFile("missing.gif");
    f.imgfFirst.SetPictureFile("tall.gif");
    folder.Write("Files/tall.gif", std::string("GIF89a\x31\x00\x64\x00", 10));
    f.IWFrameRegion.SetHeight(20);
    f.ArrangeButtons(false);
    // The expected top is (20 - 100) / 2 = -40 in a region made 20 high.
    EXPECT_EQ(f.imgfFirst.Top(), (20 - 100) / 2) << "a picture taller than the region gets a negative top";
    EXPECT_EQ(f.imgfLast.Left(), lastLeft) << "buttons after the missing picture moved";
}

TEST_F(NaviGrid, PagingStopsAtTheEndsAndMarksTheGridNavigated) {
    Open(TPageKind::Audio, 10);
    TframeNaviGrid& f = page->frame;
    // From row 1: 5, then 9, then 10. Paging stops on the last row, and Next there leaves Eof set
    // on row 10. IWButton3Click moves back 4 rows, to 6, and stops at row 1 when it is already on
    // the first row.
    f.IWBPgDnClick(f);
    EXPECT_EQ(Row(), 5);
    EXPECT_TRUE(data->GridNavigated);
    f.IWBPgDnClick(f);
    f.IWBPgDnClick(f);
    EXPECT_EQ(Row(), 10);
    f.IWbNextClick(f);
    EXPECT_EQ(Row(), 10);
    EXPECT_TRUE(data->Audio.Rows().Eof());
    f.IWButton3Click(f);
    EXPECT_EQ(Row(), 6);
    f.IWbFirstClick(f);
    f.IWButton3Click(f);
    EXPECT_EQ(Row(), 1);
    f.IWbLastClick(f);
    f.IWbPriorClick(f);
    EXPECT_EQ(Row(), 9);
}

TEST_F(NaviGrid, SearchTakesTheTextAsItIsAndAnEmptyTextShowsEverything) {
    Open(TPageKind::Audio, 10);
    TframeNaviGrid& f = page->frame;
    // The lower-case text with its quote still matches O'Hara's row. A search leaves GridNavigated
    // false.
    f.IWESearch.SetText("o'hara");
    f.IWbFindClick(f);
    EXPECT_EQ(data->Audio.Rows().RecordCount(), 1);
    EXPECT_FALSE(data->GridNavigated);
    f.IWESearch.SetText("");
    f.IWbFindClick(f);
    EXPECT_EQ(data->Audio.Rows().RecordCount(), 10);
}

TEST_F(NaviGrid, OnAnEmptyLibraryOrAnotherPageNothingMoves) {
    // The page is of the video kind, so the handlers must neither throw nor move the audio
    // catalogue, which stays on row 1.
    Open(TPageKind::Video, 10);
    TframeNaviGrid& f = page->frame;
    using Handler = void (TframeNaviGrid::*)(platform::web::Component&);
    for (Handler handler : {&TframeNaviGrid::IWbFirstClick, &TframeNaviGrid::IWbNextClick,
                            &TframeNaviGrid::IWBPgDnClick, &TframeNaviGrid::IWbFindClick})
        EXPECT_NO_THROW((f.*handler)(f));
    EXPECT_EQ(Row(), 1) << "the audio catalogue moved on the video page";
}

TEST_F(NaviGrid, StopHaltsTheUsersStreamOnlyOnTheAudioAndVideoPages) {
    Open(TPageKind::Audio, 10);
    TframeNaviGrid& f = page->frame;
    // Stop must do nothing, and not fail, while there is no client entry and, after TakeClient, no
    // stream.
    f.bbStopClick(f);  // no client entry yet: nothing
    data->TakeClient();
    ClientObject& entry = *data->Client;
    f.bbStopClick(f);  // no stream yet: nothing
    entry.FStationThread = NewStationThread(objects->Runtime());
    f.bbStopClick(f);
    // exchange(false) checks that the request was raised and clears it again, so that the
    // image-page check below starts from false.
    EXPECT_TRUE(entry.FStationThread->FStopGraphRequest.exchange(false));
    auto& image = session->CreateForm<LibraryPage>(TPageKind::ImageLibrary);
    session->Show(image);
    image.frame.bbStopClick(image.frame);
    EXPECT_FALSE(entry.FStationThread->FStopGraphRequest);
}

} // namespace
