// Without an X display there is no screen to copy, and the capture says so.
#include "image/ScreenCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or clears $DISPLAY for one test.
class DisplayVariable {
public:
    explicit DisplayVariable(const char* value) {
        if (const char* old = std::getenv("DISPLAY"))
            old_ = old;
        if (value != nullptr)
            ::setenv("DISPLAY", value, 1);
        else
            ::unsetenv("DISPLAY");
    }
    ~DisplayVariable() {
        if (old_)
            ::setenv("DISPLAY", old_->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }

private:
    std::optional<std::string> old_;
};

TEST(ScreenCapture, WithoutADisplayThereIsNoPicture) {
    {
        DisplayVariable none(nullptr);
        EXPECT_FALSE(platform::image::CaptureRootWindow().has_value());
    }
    {
        DisplayVariable empty("");
        EXPECT_FALSE(platform::image::CaptureRootWindow().has_value());
    }
    {
        // A display that no server answers for.
        DisplayVariable gone(":9876");
        EXPECT_FALSE(platform::image::CaptureRootWindow().has_value());
    }
}

} // namespace
