#pragma once
// The running time of a pipeline: where a new branch joins the writer's timeline.

#include <gst/gst.h>

namespace platform::media {

// The pipeline's clock time less its base time; 0 before it has a clock.
GstClockTime RunningTime(GstElement* pipeline) noexcept;

} // namespace platform::media
