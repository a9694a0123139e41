#pragma once
// GStreamer caps in the neutral terms of a stream record.

#include "media/StreamRecord.h"

#include <gst/gst.h>

namespace platform::media {

// The stream record that the first structure of `caps` describes (without a length).
// Caps the table does not know give a record of their kind with an unnamed subtype.
StreamRecord DescribeCaps(const GstCaps* caps);

// Do `caps` name a container format rather than a stream? The discoverer reports such caps
// for a stream that leaves its demuxer already raw (PCM in a wave file, for one).
bool IsContainerCaps(const GstCaps* caps);

} // namespace platform::media
