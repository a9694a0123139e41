/*
 * Starts each given live source as a mixer branch, with a leaky queue appended, and takes all of
 * them out again together. Construction adds audio, then video; failure and destruction both go
 * through RemoveBranches, which releases every mixer input before stopping any branch.
 */
#include "AsfLiveInput.h"

#include <stdexcept>

namespace platform::media {

namespace {

// A device that cannot keep up must not hold the mixer back: the queue drops old data.
constexpr const char* kLeakyQueue = " ! queue leaky=downstream max-size-time=1000000000";

} // namespace

AsfLiveInput::AsfLiveInput(GstElement* pipeline, const FeedTarget& audio, const FeedTarget& video,
                           const std::string& audioSource, const std::string& videoSource)
    : pipeline_(pipeline) {
    try {
        if (!audioSource.empty() && audio.mixer != nullptr)
            AddBranch(audio, audioSource);
        if (!videoSource.empty() && video.mixer != nullptr)
            AddBranch(video, videoSource);
    } catch (...) {
        // A destructor never runs for a constructor that throws, so a branch already started is
        // removed here before rethrowing.
        RemoveBranches();
        throw;
    }
}

AsfLiveInput::~AsfLiveInput() { RemoveBranches(); }

void AsfLiveInput::AddBranch(const FeedTarget& target, const std::string& source) {
    try {
        branches_.emplace_back(pipeline_, target, FeedPace::Live, source + kLeakyQueue);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string("cannot open the source: ") + error.what());
    }
    // The branch is already stored, so a failed link or start leaves it for RemoveBranches to
    // undo.
    MixerBranch& branch = branches_.back();
    if (!branch.Linked())
        throw std::runtime_error("cannot link the source to the writer: " + branch.Description());
    if (!branch.Start())
        throw std::runtime_error("the source does not start: " + branch.Description());
}

void AsfLiveInput::RemoveBranches() noexcept {
    for (auto& branch : branches_)
        branch.ReleaseMixerInput();
    for (auto& branch : branches_)
        branch.Stop();
    branches_.clear();
}

} // namespace platform::media
