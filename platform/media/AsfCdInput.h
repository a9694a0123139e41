#pragma once
// One track of an audio CD played into a running ASF writer in place of a file: the drive's CD
// audio source read track by track, converted into the writer's audio format and fed to the
// audio mixer, shifted to the writer's running time from its first sample on (a drive may take
// seconds to spin up), and ended like a file at the end of the track or when the drive fails.

#include "GstHandles.h"
#include "MixerBranch.h"

#include <gst/gst.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform::media {

// What the CD audio source is told: the drive's device node and the track on its disc.
struct CdTrackSource {
    std::string device;
    unsigned track = 0;
};

// The source settings for `track` (1..99, as a disc numbers them) of the CD in `device`.
// Throws std::invalid_argument for an empty device or a track outside that range.
CdTrackSource CdTrackSourceFor(const std::filesystem::path& device, int track);

class AsfCdInput {
public:
    // Starts reading the track into `pipeline`. `ended` is called once, on a streaming thread
    // or within the constructor when the drive cannot be opened, when the track has ended or
    // cannot be read; also when the writer encodes no audio. Throws std::runtime_error when no
    // CD audio source element is installed.
    AsfCdInput(GstElement* pipeline, const FeedTarget& audio, const CdTrackSource& source,
               std::function<void()> ended);
    // Takes the track's elements out of the pipeline; the writer goes on with its fillers.
    ~AsfCdInput();
    AsfCdInput(const AsfCdInput&) = delete;
    AsfCdInput& operator=(const AsfCdInput&) = delete;

    // The writer's bus saw an error from `source`: when it is one of this track's elements,
    // the track counts as ended. Called on the posting thread.
    void OnError(GstObject* source);

private:
    static GstPadProbeReturn OnFirstBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn OnBranchEvent(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    void Link(const FeedTarget& audio);
    void Remove() noexcept;
    void FireEnded();

    GstElement* pipeline_;
    ElementRef source_;
    std::optional<MixerBranch> branch_;
    std::function<void()> ended_;
    std::atomic<bool> fired_{false};
};

} // namespace platform::media
