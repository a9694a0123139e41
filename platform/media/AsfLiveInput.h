#pragma once
// Live sources (capture devices, test sources) played into a running ASF writer in place of a
// file: each source is converted into the writer's format for its stream and feeds one input
// of that stream's mixer for as long as the input exists. A live source stamps its data with
// the writer's own running time, so no offset is needed and nothing ever ends.

#include "MixerBranch.h"

#include <gst/gst.h>

#include <string>
#include <vector>

namespace platform::media {

class AsfLiveInput {
public:
    // Starts `audioSource` and `videoSource` (GStreamer launch descriptions of one source
    // element each, "" for none) into `pipeline`. A source whose stream the writer does not
    // encode is left out. Throws std::runtime_error with GStreamer's text when a source cannot
    // be made or linked.
    AsfLiveInput(GstElement* pipeline, const FeedTarget& audio, const FeedTarget& video,
                 const std::string& audioSource, const std::string& videoSource);
    // Takes the sources out of the pipeline; the writer goes on with its fillers.
    ~AsfLiveInput();
    AsfLiveInput(const AsfLiveInput&) = delete;
    AsfLiveInput& operator=(const AsfLiveInput&) = delete;

    // The number of sources feeding the writer.
    std::size_t SourceCount() const noexcept { return branches_.size(); }

private:
    void AddBranch(const FeedTarget& target, const std::string& source);
    void RemoveBranches() noexcept;

    GstElement* pipeline_;
    std::vector<MixerBranch> branches_;
};

} // namespace platform::media
