#include "VideoRateGovernor.h"

#include <algorithm>
#include <memory>

namespace platform::media {
namespace {

using Shared = std::shared_ptr<VideoRateGovernor>;

void AddProbe(GstElement* encoder, const char* padName, GstPadProbeCallback callback, const Shared& governor) {
    const PadRef pad = Adopt(gst_element_get_static_pad(encoder, padName));
    if (!pad)
        return;
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, callback, new Shared(governor),
                      [](gpointer data) { delete static_cast<Shared*>(data); });
}

VideoRateGovernor& From(gpointer data) { return **static_cast<Shared*>(data); }

} // namespace

VideoRateGovernor::VideoRateGovernor(int bitRate, GstClockTime slack) noexcept
    : bitsPerNanosecond_(static_cast<double>(bitRate) / GST_SECOND),
      slackBits_(bitsPerNanosecond_ * static_cast<double>(slack)) {}

void VideoRateGovernor::Attach(GstElement* encoder, int bitRate) {
    // Half a second ahead at most: over a player's twenty seconds a few per cent.
    const auto governor = std::make_shared<VideoRateGovernor>(bitRate, GST_SECOND / 2);
    AddProbe(encoder, "sink", &VideoRateGovernor::OnInput, governor);
    AddProbe(encoder, "src", &VideoRateGovernor::OnOutput, governor);
}

GstBuffer* VideoRateGovernor::Admit(GstBuffer* frame) {
    std::lock_guard lock(mutex_);
    const GstClockTime time = GST_BUFFER_PTS(frame);
    if (GST_CLOCK_TIME_IS_VALID(time)) {
        if (GST_CLOCK_TIME_IS_VALID(lastTime_) && time > lastTime_)
            owed_ = std::max(0.0, owed_ - bitsPerNanosecond_ * static_cast<double>(time - lastTime_));
        lastTime_ = time;
    }
    if (owed_ <= slackBits_ || !previous_) {
        previous_ = Ref(frame);
        return frame;
    }
    // The previous picture again, at this frame's times; its memory is shared, not copied.
    GstBuffer* repeat = gst_buffer_copy(previous_.get());
    gst_buffer_copy_into(repeat, frame, GST_BUFFER_COPY_TIMESTAMPS, 0, static_cast<gsize>(-1));
    const auto replaced = Adopt(frame); // the probe's reference, given up for the repeat
    return repeat;
}

void VideoRateGovernor::Spent(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    owed_ += 8.0 * static_cast<double>(bytes);
}

GstPadProbeReturn VideoRateGovernor::OnInput(GstPad*, GstPadProbeInfo* info, gpointer self) {
    GST_PAD_PROBE_INFO_DATA(info) = From(self).Admit(GST_PAD_PROBE_INFO_BUFFER(info));
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn VideoRateGovernor::OnOutput(GstPad*, GstPadProbeInfo* info, gpointer self) {
    From(self).Spent(gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info)));
    return GST_PAD_PROBE_OK;
}

} // namespace platform::media
