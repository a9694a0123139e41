#pragma once
// One conversion chain into one input of a running writer's mixer: a bin that converts a
// stream into the mixer's format, added to the writer's pipeline, its output linked to an
// input requested from the mixer. The file, live and CD inputs of the writer each feed the
// mixers through such branches.

#include "GstHandles.h"

#include <gst/gst.h>

#include <string>

namespace platform::media {

enum class StreamKind { Audio, Video };

// A length of time as a fraction of a second, as GStreamer's properties take it.
struct SecondsFraction {
    int num = 0;
    int den = 1;
};

// One stream of the writer that inputs feed.
struct FeedTarget {
    GstElement* mixer = nullptr; // audiomixer or compositor of the writer; null: not encoded
    std::string caps;            // what the mixer takes
    StreamKind kind = StreamKind::Audio;
    // Stored audio is handed to the mixer in blocks of this length, so that each block wakes
    // the branch and the mixer once. 0: as it comes.
    SecondsFraction block;
};

// How a branch's data comes.
enum class FeedPace {
    // Read from storage (a file, a disc) as fast as the mixer takes it: read ahead into a queue
    // at the branch's end, audio in the mixer's blocks.
    Stored,
    // At its source's own pace: handed on as it comes, or it would be late for the mixer.
    Live,
};

// Owns the bin (and our references to its pads) and the mixer input it feeds. Teardown
// releases the mixer input first, which wakes a bin waiting for the mixer to take data, then
// stops the bin and takes it out of the pipeline; an owner of several branches may run the
// steps for all of them in turn (ReleaseMixerInput, Stop) before destroying them.
class MixerBranch {
public:
    // Adds `head ! <conversion into target's caps>` to `pipeline` as a bin, its unlinked
    // pads ghosted, and links its output to a new input of the target's mixer (Linked says
    // whether that worked). The bin stays stopped until Start. `head` is an element chain in
    // launch syntax (a live source and its queue), or empty for a branch fed through its
    // input. Throws std::runtime_error with GStreamer's text (or the description) when the
    // bin cannot be made.
    MixerBranch(GstElement* pipeline, const FeedTarget& target, FeedPace pace, const std::string& head = {});
    ~MixerBranch();
    MixerBranch(MixerBranch&&) noexcept = default;
    MixerBranch& operator=(MixerBranch&&) = delete;
    MixerBranch(const MixerBranch&) = delete;
    MixerBranch& operator=(const MixerBranch&) = delete;

    bool Linked() const noexcept { return linked_; }
    const std::string& Description() const noexcept { return description_; }
    GstElement* Bin() const noexcept { return bin_.get(); }
    // The bin's output, linked to the mixer.
    GstPad* Output() const noexcept { return output_.get(); }
    // The bin's input; null when the head is a source.
    GstPad* Input() const noexcept { return input_.get(); }

    // Brings the bin to the pipeline's state; false when it does not get there.
    bool Start() noexcept;
    void ReleaseMixerInput() noexcept;
    void Stop() noexcept;

private:
    GstElement* pipeline_;
    std::string description_;
    ElementRef bin_;
    PadRef output_;
    PadRef input_;
    ElementRef mixer_;
    PadRef mixerPad_; // the requested mixer input
    bool linked_ = false;
};

// Stops an element of a running pipeline before it is taken out, for good: the pipeline's own
// state changes no longer reach it.
void StopForRemoval(GstElement* element) noexcept;

// The launch description of `head` converted into the target's format.
std::string MixerBranchDescription(const FeedTarget& target, FeedPace pace, const std::string& head);

} // namespace platform::media
