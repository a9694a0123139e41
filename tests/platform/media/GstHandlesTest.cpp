/*
 * Checks the reference-owning handles: Sink, Ref and Adopt each end up owning exactly one
 * reference, and moving or release hands that reference on without changing the count. Empty
 * handles release nothing, and RefList owns the references held by a GList's items. Counts are
 * read straight from the objects, and weak references record finalization.
 */
#include "media/GstHandles.h"
#include "media/GstInit.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::media;

namespace {

// Reads ref_count directly, so checking the count takes no reference of its own.
int RefCount(gpointer object) { return static_cast<int>(G_OBJECT(object)->ref_count); }

// Set when the object is finalized: no reference of it is left anywhere.
struct FinalizeWatch {
    bool finalized = false;
    explicit FinalizeWatch(gpointer object) {
        // The weak-reference callback runs when the object is finalized, so the watch must stay
        // alive until then; the test keeps it on its stack past the last release.
        g_object_weak_ref(G_OBJECT(object), [](gpointer self, GObject*) {
            static_cast<FinalizeWatch*>(self)->finalized = true;
        }, this);
    }
};

TEST(GstRef, SinkRefAndAdoptEachOwnOneReference) {
    EnsureGstreamer();
    // The new element's floating reference is sunk, leaving one ordinary reference: count 1, not
    // floating.
    ElementRef element = Sink(gst_element_factory_make("fakesink", nullptr));
    ASSERT_TRUE(element);
    EXPECT_FALSE(g_object_is_floating(element.get()));
    EXPECT_EQ(RefCount(element.get()), 1);
    FinalizeWatch watch(element.get());
    {
        const ElementRef borrowed = Ref(element.get());
        EXPECT_EQ(borrowed.get(), element.get());
        EXPECT_EQ(RefCount(element.get()), 2);
        // Adopt takes over the reference gst_object_ref just added rather than adding another, so
        // the count goes from 2 to 3 and back to 1 once both handles leave the block.
        const ElementRef adopted = Adopt(GST_ELEMENT(gst_object_ref(element.get())));
        EXPECT_EQ(RefCount(element.get()), 3);
    }
    EXPECT_EQ(RefCount(element.get()), 1);
    element.reset();
    EXPECT_TRUE(watch.finalized);
}

TEST(GstRef, MovingAndReleasingHandTheReferenceOn) {
    EnsureGstreamer();
    CapsRef first = Adopt(gst_caps_new_empty_simple("audio/x-raw"));
    GstCaps* caps = first.get();
    CapsRef second = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), caps);
    EXPECT_EQ(GST_MINI_OBJECT_REFCOUNT_VALUE(caps), 1);

    CapsRef third = Adopt(gst_caps_new_empty_simple("video/x-raw"));
    third = std::move(second); // the video caps are released, the audio caps move in
    EXPECT_EQ(third.get(), caps);

    // release gives up ownership without unreferencing, so the pointer is adopted again below to
    // free the caps when the test ends.
    GstCaps* handed = third.release();
    EXPECT_FALSE(third);
    EXPECT_EQ(handed, caps);
    EXPECT_EQ(GST_MINI_OBJECT_REFCOUNT_VALUE(caps), 1); // release took nothing away
    const CapsRef again = Adopt(handed);
}

TEST(GstRef, EmptyHandlesReleaseNothing) {
    // Runs without calling EnsureGstreamer; null handles are simply empty.
    const ElementRef none = Adopt<GstElement>(nullptr);
    EXPECT_FALSE(none);
    const ElementRef noneBorrowed = Ref<GstElement>(nullptr);
    EXPECT_FALSE(noneBorrowed);
    const auto noStructure = Adopt<GstStructure>(nullptr);
    EXPECT_FALSE(noStructure);
}

TEST(RefList, VisitsTheItemsInOrderAndReleasesEveryReference) {
    EnsureGstreamer();
    std::vector<ElementRef> elements;
    GList* list = nullptr;
    for (int i = 0; i < 3; ++i) {
        elements.push_back(Sink(gst_element_factory_make("fakesink", nullptr)));
        // The list holds a second reference to each element, so each count is 2 while the RefList
        // lives and drops back to 1 once it is destroyed.
        list = g_list_append(list, gst_object_ref(elements.back().get()));
    }
    {
        const RefList<GstElement> owned(list);
        std::vector<GstElement*> visited;
        for (GstElement* element : owned)
            visited.push_back(element);
        ASSERT_EQ(visited.size(), 3u);
        for (std::size_t i = 0; i < visited.size(); ++i)
            EXPECT_EQ(visited[i], elements[i].get());
        EXPECT_EQ(RefCount(elements[0].get()), 2);
    }
    for (const auto& element : elements)
        EXPECT_EQ(RefCount(element.get()), 1);
    EXPECT_TRUE(RefList<GstElement>(nullptr).empty());
}

} // namespace
