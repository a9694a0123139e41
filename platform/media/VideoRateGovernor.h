#pragma once
// Holds a writer's video stream to its profile's bit rate. The encoder's own rate control stops
// at its coarsest quantiser: a picture with fine detail or noise (a camera, a tuner's snow)
// still costs more than the profile allows. Over budget, the governor has the encoder take the
// previous picture again in place of the next one, which costs next to nothing to encode: the
// picture moves less often, as a Windows Media encoder drops frames, and the bit rate holds.
// The key-frame rhythm stays as it is, since the encoder still gets every frame.

#include "GstHandles.h"

#include <gst/gst.h>

#include <cstdint>
#include <mutex>

namespace platform::media {

class VideoRateGovernor {
public:
    // `bitRate` in bits per second; `slack` how far ahead of the rate the stream may run.
    VideoRateGovernor(int bitRate, GstClockTime slack) noexcept;

    // Attaches a governor to the encoder: its input and output pads are watched for as long as
    // the encoder exists, which owns the governor.
    static void Attach(GstElement* encoder, int bitRate);

    // A frame reaches the encoder: the buffer to encode in its place (the same one, or the
    // previous picture with this frame's times). Takes and returns one reference.
    GstBuffer* Admit(GstBuffer* frame);
    // The encoder made `bytes` of output.
    void Spent(std::size_t bytes);

private:
    static GstPadProbeReturn OnInput(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn OnOutput(GstPad* pad, GstPadProbeInfo* info, gpointer self);

    std::mutex mutex_;
    double bitsPerNanosecond_;
    double slackBits_;
    double owed_ = 0; // bits sent beyond what the rate allowed so far
    GstClockTime lastTime_ = GST_CLOCK_TIME_NONE;
    GstRef<GstBuffer> previous_; // the last picture the encoder took
};

} // namespace platform::media
