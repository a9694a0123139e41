#include "PipelineClock.h"

namespace platform::media {

GstClockTime RunningTime(GstElement* pipeline) noexcept {
    GstClock* clock = gst_element_get_clock(pipeline);
    if (clock == nullptr)
        return 0;
    const auto now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    const auto base = gst_element_get_base_time(pipeline);
    return now > base ? now - base : 0;
}

} // namespace platform::media
