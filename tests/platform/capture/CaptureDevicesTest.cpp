/*
 * Checks that setting HALVIK_TEST_DEVICES makes ListCaptureDevices end each kind's list with one
 * live test source, and that without it no test source is listed. The variable is set only around
 * the listing calls, so later tests see the machine's devices alone.
 */
#include "capture/CaptureDevices.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace platform::capture;

// Counts exact matches of the display name; used to show that a test source stays out of the other
// kind's list.
std::size_t CountNamed(const std::vector<CaptureDeviceInfo>& devices, const std::string& name) {
    std::size_t count = 0;
    for (const auto& device : devices)
        count += device.displayName == name ? 1 : 0;
    return count;
}

TEST(CaptureDevices, TestProviderAddsOneLiveDeviceOfEachKindLast) {
    ::setenv("HALVIK_TEST_DEVICES", "1", 1);
    const auto video = ListCaptureDevices(DeviceKind::Video);
    const auto audio = ListCaptureDevices(DeviceKind::Audio);
    ::unsetenv("HALVIK_TEST_DEVICES");
    // The variable is cleared before these checks because a failing ASSERT returns at once and
    // would leave it set for later tests.
    ASSERT_FALSE(video.empty());
    ASSERT_FALSE(audio.empty());
    EXPECT_EQ(video.back().displayName, kTestVideoSourceName);
    EXPECT_EQ(audio.back().displayName, kTestAudioSourceName);
    EXPECT_NE(video.back().source.find("is-live=true"), std::string::npos);
    // Only the test video source brings a tuner.
    for (const auto* devices : {&video, &audio})
        for (const auto& device : *devices)
            EXPECT_EQ(device.testTuner, &device == &video.back()) << device.displayName;
    EXPECT_EQ(CountNamed(video, kTestAudioSourceName), 0u);
    EXPECT_EQ(CountNamed(audio, kTestVideoSourceName), 0u);
}

TEST(CaptureDevices, WithoutTheVariableThereAreNoTestDevices) {
    ::unsetenv("HALVIK_TEST_DEVICES");
    EXPECT_EQ(CountNamed(ListCaptureDevices(DeviceKind::Video), kTestVideoSourceName), 0u);
}

} // namespace
