// Batches made on two threads come out whole and in order, and a failure on either thread ends
// the run with that error instead of a hang or a text with a hole.
#include "data/ParallelBatches.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using platform::data::ParallelBatches;

namespace {

// The text of batch `batch`: its number, repeated so that batches differ in size.
std::string TextOf(std::size_t batch) {
    std::string text;
    for (std::size_t i = 0; i <= batch % 13; ++i)
        text += "<" + std::to_string(batch) + ">";
    return text;
}

std::size_t MakeText(std::size_t batch, std::string& buffer) {
    const std::string text = TextOf(batch);
    if (buffer.size() < text.size())
        buffer.resize(text.size());
    buffer.replace(0, text.size(), text);
    return text.size();
}

} // namespace

TEST(ParallelBatches, EveryBatchIsHandedOnOnceInOrderOnTheCallingThread) {
    for (const std::size_t count :
         {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(5), std::size_t(1000)}) {
        SCOPED_TRACE(count);
        std::string expected;
        for (std::size_t batch = 0; batch < count; ++batch)
            expected += TextOf(batch);
        std::string joined;
        bool otherThread = false;
        const auto caller = std::this_thread::get_id();
        ParallelBatches batches(count, MakeText);
        batches.Run([&](std::string_view text) {
            joined += text;
            otherThread = otherThread || std::this_thread::get_id() != caller;
        });
        EXPECT_EQ(joined, expected);
        EXPECT_FALSE(otherThread);
    }
}

TEST(ParallelBatches, AFailureOnEitherSideEndsTheRunWithItsError) {
    struct Case {
        const char* name;
        std::size_t failingMake; // the batch whose making throws, or none
        std::size_t failingUse;  // the batch whose handing on throws, or none
    };
    constexpr std::size_t kNone = ~std::size_t(0);
    const Case cases[] = {{"making the first", 0, kNone},
                          {"making one midway", 301, kNone},
                          {"making the last", 999, kNone},
                          {"handing on one midway", kNone, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t handedOn = 0;
        ParallelBatches batches(1000, [&](std::size_t batch, std::string& buffer) {
            if (batch == c.failingMake)
                throw std::runtime_error("no room");
            return MakeText(batch, buffer);
        });
        try {
            batches.Run([&](std::string_view text) {
                if (handedOn == c.failingUse)
                    throw std::runtime_error("no room");
                EXPECT_EQ(text, TextOf(handedOn));
                ++handedOn;
            });
            ADD_FAILURE() << "the run succeeded";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "no room");
        }
        // None from the one that failed on; a failed handing on stops right there (a failed
        // making may stop earlier: the calling thread makes batches ahead too).
        if (c.failingUse != kNone)
            EXPECT_EQ(handedOn, c.failingUse);
        else
            EXPECT_LE(handedOn, c.failingMake);
    }
}
