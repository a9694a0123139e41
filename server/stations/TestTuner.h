#pragma once
// The tuner of the test video source (HALVIK_TEST_DEVICES=1): it takes every channel, sends
// nothing anywhere and keeps the channel it was last tuned to, so that TV stations on machines
// without a card tune like on a card. With HALVIK_TEST_TUNER_LOG set, each channel is also
// appended to that file, one line each, where an out-of-process test reads it.

#include "CaptureRouting.h"

class TestTuner : public ITvTuner {
public:
    HResult AutoTune(std::int32_t channel) override;
    std::int32_t Channel() const noexcept { return FChannel; }

private:
    std::int32_t FChannel = 0;
};
