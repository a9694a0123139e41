/*
 * Fakes for the station graph interfaces, which record what station logic asks of them so tests
 * can check it. FakeGraphFactory hands out FakeGraph objects that all share one GraphLog. Each
 * graph appends clear, render, run, stop and free calls to that log in the order they happen, and
 * counts profile calls. Before a graph is returned, the factory's prepare hook can attach a fake
 * tuner and fake crossbars, which record the channels tuned and the pins routed. The factory also
 * keeps the track-ended callback and the capture devices it was last given, so a test can fire the
 * end of a track and check the choice of devices.
 */
#pragma once
// A fake station graph and graph factory that write down what the station logic asks of them.

#include "StationGraph.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace stationtest {

// What every graph a factory made was asked, in order, shared with the test.
struct GraphLog {
    // Guards both calls and profileCalls, since graphs may use the log from station threads while
    // the test reads it.
    std::mutex mutex;
    std::vector<std::string> calls;
    int profileCalls = 0;

    void Add(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    // Returns a copy taken under the lock, so the caller can read it without holding the mutex.
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex);
        return calls;
    }
    // The files rendered, in order.
    std::vector<std::string> Rendered() {
        std::vector<std::string> files;
        for (const auto& call : Calls())
            if (call.rfind("render ", 0) == 0)
                files.push_back(call.substr(7));
        return files;
    }
};

class FakeCrossbar : public ICrossbar {
public:
    struct Pin {
        std::int32_t type;
        std::int32_t related = -1;
    };
    std::vector<Pin> inputs;
    // The number of output pins reported. Inputs are counted from the inputs list.
    std::int32_t outputs = 2;
    // (output, input) pairs that can be routed; empty: every pair.
    std::vector<std::pair<std::int32_t, std::int32_t>> routable;
    std::vector<std::pair<std::int32_t, std::int32_t>> routed;

    HResult PinCounts(std::int32_t& out, std::int32_t& in) override {
        out = outputs;
        in = static_cast<std::int32_t>(inputs.size());
        return kSOk;
    }
    HResult InputPinInfo(std::int32_t input, CrossbarPinInfo& info) override {
        // Uses at, so an input index outside the list throws out_of_range instead of reading past
        // the end.
        info.physicalType = inputs.at(static_cast<std::size_t>(input)).type;
        info.relatedPin = inputs.at(static_cast<std::size_t>(input)).related;
        return kSOk;
    }
    HResult OutputPinInfo(std::int32_t, CrossbarPinInfo& info) override {
        info = {};
        return kSOk;
    }
    HResult CanRoute(std::int32_t output, std::int32_t input) override {
        if (routable.empty())
            return kSOk;
        for (const auto& pair : routable)
            if (pair == std::make_pair(output, input))
                return kSOk;
        return kEFail;
    }
    HResult Route(std::int32_t output, std::int32_t input) override {
        // Records every route asked for, without checking it against routable.
        routed.emplace_back(output, input);
        return kSOk;
    }
};

class FakeTuner : public ITvTuner {
public:
    std::vector<std::int32_t> tuned;
    HResult AutoTune(std::int32_t channel) override {
        tuned.push_back(channel);
        return kSOk;
    }
};

class FakeGraph : public IStationGraph {
public:
    explicit FakeGraph(std::shared_ptr<GraphLog> log) : log_(std::move(log)) {}
    // Logs "free" when the graph is destroyed, so tests can see when the station released it
    // relative to its other calls.
    ~FakeGraph() override { log_->Add("free"); }

    bool active = true;
    // Files the "probe" cannot read: ApplyFileProfile empties them.
    std::vector<std::string> unreadable;
    // The tuner and crossbars are not owned by the graph, and stay null unless prepare sets them.
    FakeTuner* tuner = nullptr;
    FakeCrossbar* videoCrossbar = nullptr;
    FakeCrossbar* audioCrossbarUpstream = nullptr;
    FakeCrossbar* audioCrossbar = nullptr;

    bool IsActive() const noexcept override { return active; }
    HResult ApplyFileProfile(std::string& currentFile) override {
        {
            // The count is kept beside the call list and under the same mutex, since Add only
            // covers the list.
            std::lock_guard lock(log_->mutex);
            ++log_->profileCalls;
        }
        // Every match empties the file name, the way a real probe empties a file it cannot read.
        // The call still returns success.
        for (const auto& name : unreadable)
            if (name == currentFile)
                currentFile.clear();
        return kSOk;
    }
    void Clear() override { log_->Add("clear"); }
    void RenderFile(const std::string& storedPath) override { log_->Add("render " + storedPath); }
    void Run() override { log_->Add("run"); }
    void Stop() override { log_->Add("stop"); }
    ITvTuner* Tuner() override { return tuner; }
    ICrossbar* VideoCrossbar() override { return videoCrossbar; }
    ICrossbar* AudioCrossbar(bool upstreamOnly) override {
        // The upstream-only request and the full request can be given different crossbars.
        return upstreamOnly ? audioCrossbarUpstream : audioCrossbar;
    }

private:
    std::shared_ptr<GraphLog> log_;
};

class FakeGraphFactory : public IStationGraphFactory {
public:
    std::shared_ptr<GraphLog> log = std::make_shared<GraphLog>();
    std::vector<CaptureDevice> videoDevices;
    std::vector<CaptureDevice> audioDevices;
    std::optional<CaptureDevice> lastAudio, lastVideo;
    // Holds the callback from the latest file graph, so a test can call it to end the current
    // track.
    std::function<void()> trackEnded;
    // Set up each graph the factory makes (tuner, crossbars).
    std::function<void(FakeGraph&)> prepare;
    // Counts of each kind of graph made, for tests on whether the station rebuilt its graph.
    int fileGraphs = 0, captureGraphs = 0;

    std::unique_ptr<IStationGraph> CreateFileGraph(const GraphRequest&,
                                                   std::function<void()> ended) override {
        ++fileGraphs;
        trackEnded = std::move(ended);
        log->Add("file graph");
        return Make();
    }
    std::unique_ptr<IStationGraph> CreateCaptureGraph(
        const GraphRequest&, const std::optional<CaptureDevice>& audio,
        const std::optional<CaptureDevice>& video) override {
        ++captureGraphs;
        lastAudio = audio;
        lastVideo = video;
        log->Add("capture graph");
        return Make();
    }
    std::vector<CaptureDevice> VideoDevices() override { return videoDevices; }
    std::vector<CaptureDevice> AudioDevices() override { return audioDevices; }

private:
    std::unique_ptr<IStationGraph> Make() {
        auto graph = std::make_unique<FakeGraph>(log);
        // Prepare runs on every graph before it is handed out, so a tuner or crossbar set there is
        // present from the first call.
        if (prepare)
            prepare(*graph);
        return graph;
    }
};

} // namespace stationtest
