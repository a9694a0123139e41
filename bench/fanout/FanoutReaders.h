#pragma once
// Many in-process players on loopback: one poll loop connects them all, asks each for the
// framed stream and parses every chunk, noting how far the stream's own clock moved.

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

struct ReaderResult {
    bool connected = false;
    bool gotHeader = false;
    std::uint64_t dataChunks = 0;
    double streamSeconds = 0; // how far the packets' send times moved
    double worstLagGrowth = 0; // wall time minus stream time, growth over the window
};

// Runs `players` readers against 127.0.0.1:port: they connect and read for `settle`, then
// `atWindowStart` is called and they read on for `window`; returns one result per reader.
std::vector<ReaderResult> RunReaders(unsigned short port, int players, std::chrono::milliseconds settle,
                                     std::chrono::milliseconds window,
                                     const std::function<void()>& atWindowStart = {});

// A reader kept real time when its stream clock moved at least 90% of the window and it never
// fell more than two seconds behind where it started.
bool KeptRealTime(const ReaderResult& result, std::chrono::milliseconds window);
