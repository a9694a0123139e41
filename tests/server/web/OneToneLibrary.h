#pragma once
// The audio catalogue of one 30 s tone, played on the real ASF writer on loopback: what the
// tests of a user's own stream port start from.

#include "StationGraphWriter.h"
#include "WebSessionFixture.h"
#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace sessiontest {

inline void PlayOneToneOnTheRealWriter(ServerObjects& objects, testsupport::TempFolder& folder,
                                       StationTimings timings) {
    objects.Graphs = std::make_shared<WriterGraphFactory>("127.0.0.1");
    objects.Timings = timings;
    const auto song = folder / "Media" / "song.wav";
    std::filesystem::create_directories(song.parent_path());
    ASSERT_TRUE(testsupport::MakeTestMedia(song, 30, false));
    folder.Write("Audio.xml", AudioLibraryXml({{"Tones", "Tone", song}}));
}

} // namespace sessiontest
