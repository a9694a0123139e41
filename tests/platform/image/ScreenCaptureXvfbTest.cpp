// The screen of a real X server (run under xvfb-run, 320 x 240) painted one colour with
// xsetroot: the capture has the screen's size and its colour everywhere.
#include "image/ScreenCapture.h"
#include "image/XDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ScreenCaptureXvfb, CopiesTheWholeRootWindow) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "needs an X server (xvfb-run)";
    // The X server resets the root window when its last client leaves: one stays.
    const platform::image::XDisplay keeper;
    // Magenta has full or empty channels, so a 16-bit screen shows it exactly too.
    ASSERT_EQ(std::system("xsetroot -solid '#ff00ff'"), 0);
    const auto picture = platform::image::CaptureRootWindow();
    ASSERT_TRUE(picture.has_value());
    ASSERT_EQ(picture->Width(), 320);
    ASSERT_EQ(picture->Height(), 240);
    for (int y = 0; y < 240; y += 7) {
        for (int x = 0; x < 320; x += 9)
            ASSERT_EQ(picture->Pixel(x, y), (platform::image::Rgb{255, 0, 255})) << x << "," << y;
    }
    ASSERT_EQ(std::system("xsetroot -solid '#00ff00'"), 0);
    EXPECT_EQ(platform::image::CaptureRootWindow()->Pixel(319, 239), (platform::image::Rgb{0, 255, 0}));
}

} // namespace
