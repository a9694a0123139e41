// The desktop snapshot page over HTTP without an X display: the snapshot is a black picture of
// the user's size, stored as a JPEG that only the session that took it may fetch, and a new
// snapshot replaces the page's last one.
#include "WebSessionFixture.h"
#include "support/CaseName.h"

#include "image/PictureCodec.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

using namespace sessiontest;

namespace {

namespace fs = std::filesystem;

constexpr const char* kSnap = "RegionMain.IWRegion1.iwImgSnap";

class DesktopPage : public WebSessionTest {
protected:
    void SetUp() override {
        WebSessionTest::SetUp();
        if (const char* display = std::getenv("DISPLAY"))
            display_ = display;
        ::unsetenv("DISPLAY");
    }
    void TearDown() override {
        if (display_)
            ::setenv("DISPLAY", display_->c_str(), 1);
        WebSessionTest::TearDown();
    }
    // Users with desktop access, dave with the snapshot settings `ini` ([Trelk] lines).
    void StartWith(const std::string& ini) {
        folder.Write("Users/dave/uConfig.ini", "[Trelk]\r\n" + ini);
        Start({{.name = "dave", .password = "pw", .access = {"DesktopAccess"}},
               {.name = "erin", .password = "pw", .access = {"DesktopAccess"}}});
    }
    // The snapshot the page shows, as its URL.
    static std::string SnapshotUrl(const std::string& page) {
        static const std::regex img(R"re(<img src="(/files/%24Dskdave\d+\.jpg)")re");
        std::smatch match;
        return std::regex_search(page, match, img) ? match[1].str() : "";
    }
    static std::string FileOf(const std::string& url) {
        return "$" + url.substr(std::string("/files/%24").size());
    }

private:
    std::optional<std::string> display_;
};

struct SizeCase {
    const char* what;
    std::string ini;
    int width, height;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.what;
}

class SnapshotSize : public DesktopPage, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SnapshotSize, IsABlackJpegOfTheUsersSizeWithoutADisplay) {
    StartWith(GetParam().ini);
    auto browser = SignedIn("dave", "pw");
    ASSERT_TRUE(browser->Shows("iwImgSnap")) << browser->Page();
    EXPECT_EQ(SnapshotUrl(browser->Page()), "");  // no snapshot before the first click
    ASSERT_EQ(browser->Click(kSnap), 200);
    const std::string url = SnapshotUrl(browser->Page());
    ASSERT_NE(url, "") << browser->Page();
    const auto picture = platform::image::LoadPicture(folder / "Files" / FileOf(url));
    EXPECT_EQ(picture.Width(), GetParam().width);
    EXPECT_EQ(picture.Height(), GetParam().height);
    const auto centre = picture.Pixel(picture.Width() / 2, picture.Height() / 2);
    EXPECT_LE(std::max({centre.red, centre.green, centre.blue}), 2);  // black, as JPEG keeps it
}

INSTANTIATE_TEST_SUITE_P(Table, SnapshotSize, ::testing::Values(
    SizeCase{"scaled", "DeskTopWidth=120\r\nDesktopHeight=90\r\n", 120, 90},
    SizeCase{"one side 0 is not scaled", "DeskTopWidth=640\r\nDesktopHeight=0\r\n", 640, 480},
    SizeCase{"clamped", "DeskTopWidth=99999\r\nDesktopHeight=2\r\nDeskTopJpegQuality=500\r\n", 8192, 2},
    SizeCase{"no settings", "", 640, 480}),
                         testsupport::NamedBy<&SizeCase::what>{});

TEST_F(DesktopPage, OnlyTheSessionThatTookTheSnapshotMayFetchIt) {
    StartWith("DeskTopWidth=64\r\nDesktopHeight=48\r\n");
    auto dave = SignedIn("dave", "pw");
    ASSERT_EQ(dave->Click(kSnap), 200);
    const std::string url = SnapshotUrl(dave->Page());
    ASSERT_NE(url, "");
    ASSERT_EQ(dave->GetFile(url), 200);
    EXPECT_EQ(dave->LastHeader("Content-Type"), "image/jpeg");
    EXPECT_EQ(dave->Page().substr(0, 2), "\xFF\xD8");

    // To everyone else a snapshot answers the same whether it exists or not: nobody can probe
    // who took one and when.
    const std::string missing = "/files/%24Dskdave1.jpg";
    Browser nobody(port);
    auto erin = SignedIn("erin", "pw");
    Browser unsigned_(port);
    ASSERT_EQ(unsigned_.Start(), 200);
    for (Browser* other : {&nobody, erin.get(), &unsigned_}) {
        EXPECT_EQ(other->GetFile(url), 403);
        const std::string refusal = other->Page();
        EXPECT_EQ(other->GetFile(missing), 403);
        EXPECT_EQ(other->Page(), refusal);
    }
}

TEST_F(DesktopPage, ANewSnapshotReplacesThePagesLastOne) {
    StartWith("DeskTopWidth=32\r\nDesktopHeight=24\r\n");
    auto browser = SignedIn("dave", "pw");
    ASSERT_EQ(browser->Click(kSnap), 200);
    const std::string first = SnapshotUrl(browser->Page());
    ASSERT_NE(first, "");
    // The name carries the second: the next one must fall in another.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_EQ(browser->Click(kSnap), 200);
    const std::string second = SnapshotUrl(browser->Page());
    ASSERT_NE(second, "");
    EXPECT_NE(second, first);
    EXPECT_FALSE(fs::exists(folder / "Files" / FileOf(first)));
    EXPECT_TRUE(fs::exists(folder / "Files" / FileOf(second)));
    // Only the page's current snapshot is the session's to fetch.
    EXPECT_EQ(browser->GetFile(first), 403);
    EXPECT_EQ(browser->GetFile(second), 200);
}

} // namespace
