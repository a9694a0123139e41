/*
 * Checks that MixerBranch adds a bin to a pipeline and links it to a new input of the pipeline's
 * audiomixer. It also checks that destroying, moving or failing to build a branch leaves no pad or
 * child behind. The fixture counts the mixer's sink pads and the pipeline's children before and
 * after.
 */
#include "media/AsfEncoder.h"
#include "media/GstInit.h"
#include "media/MixerBranch.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace platform::media;

namespace {

// A pipeline with an audio mixer, as the writer has, for branches to feed.
struct MixerPipeline {
    ElementRef pipeline;
    ElementRef mixer;
    FeedTarget target;

    MixerPipeline() {
        EnsureGstreamer();
        pipeline = Sink(gst_pipeline_new(nullptr));
        mixer = Sink(gst_element_factory_make("audiomixer", nullptr));
        gst_bin_add(GST_BIN(pipeline.get()), mixer.get());
        // Every branch feeds this mixer, using the audio caps AudioCapsFor builds from these
        // settings.
        target = {mixer.get(), AudioCapsFor(AudioSettings{64000, 44100, 2}), StreamKind::Audio};
    }
    int MixerInputs() const { return static_cast<int>(mixer.get()->numsinkpads); }
    int Children() const { return static_cast<int>(GST_BIN(pipeline.get())->numchildren); }
};

// Sets the flag when the object is finalized, so the flag must outlive the object.
void WatchFinalize(gpointer object, bool& finalized) {
    g_object_weak_ref(G_OBJECT(object), [](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; },
                      &finalized);
}

TEST(MixerBranch, FeedsOneMixerInputAndLeavesNothingBehind) {
    MixerPipeline fixture;
    bool binFinalized = false;
    bool inputFinalized = false;
    {
        MixerBranch branch(fixture.pipeline.get(), fixture.target, FeedPace::Stored);
        EXPECT_TRUE(branch.Linked());
        EXPECT_NE(branch.Input(), nullptr);
        EXPECT_NE(branch.Output(), nullptr);
        EXPECT_EQ(fixture.MixerInputs(), 1);
        // Two children: the mixer and the branch's bin.
        EXPECT_EQ(fixture.Children(), 2);
        EXPECT_EQ(GST_OBJECT_PARENT(branch.Bin()), GST_OBJECT(fixture.pipeline.get()));
        WatchFinalize(branch.Bin(), binFinalized);
        // The mixer's only sink pad is the one this branch requested.
        WatchFinalize(fixture.mixer.get()->sinkpads->data, inputFinalized);
    }
    EXPECT_EQ(fixture.MixerInputs(), 0);
    EXPECT_EQ(fixture.Children(), 1);
    EXPECT_TRUE(binFinalized);
    EXPECT_TRUE(inputFinalized);
}

TEST(MixerBranch, MovedBranchesAreTornDownOnceEach) {
    MixerPipeline fixture;
    {
        std::vector<MixerBranch> branches;
        // Growing the vector can move branches already built. The single child left afterwards
        // shows each bin was removed once, not by both the moved-from and the moved-to branch.
        for (int i = 0; i < 3; ++i)
            branches.emplace_back(fixture.pipeline.get(), fixture.target, FeedPace::Live,
                                  "audiotestsrc is-live=true wave=silence");
        EXPECT_EQ(fixture.MixerInputs(), 3);
        EXPECT_EQ(branches.front().Input(), nullptr); // a source has no input
        for (auto& branch : branches)
            branch.ReleaseMixerInput();
        EXPECT_EQ(fixture.MixerInputs(), 0);
        // Releasing the mixer inputs removes the pads but leaves the three bins in the pipeline
        // until their branches are destroyed.
        EXPECT_EQ(fixture.Children(), 4);
    }
    EXPECT_EQ(fixture.Children(), 1);
}

TEST(MixerBranch, ADescriptionThatDoesNotParseThrowsAndAddsNothing) {
    MixerPipeline fixture;
    EXPECT_THROW(MixerBranch(fixture.pipeline.get(), fixture.target, FeedPace::Live, "no-such-element-here"),
                 std::runtime_error);
    EXPECT_EQ(fixture.MixerInputs(), 0);
    EXPECT_EQ(fixture.Children(), 1);
}

} // namespace
