#include "PipelineClock.h"

#include "GstHandles.h"

namespace platform::media {

GstClockTime RunningTime(GstElement* pipeline) noexcept {
    const GstRef<GstClock> clock = Adopt(gst_element_get_clock(pipeline));
    if (!clock)
        return 0;
    const auto now = gst_clock_get_time(clock.get());
    const auto base = gst_element_get_base_time(pipeline);
    return now > base ? now - base : 0;
}

} // namespace platform::media
