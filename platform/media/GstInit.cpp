#include "media/GstInit.h"

#include "media/GstHandles.h"

#include <gst/gst.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace platform::media {

void EnsureGstreamer() {
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] {
        GErrorPtr error;
        if (!gst_init_check(nullptr, nullptr, error.out()))
            failure = error ? error.message() : "GStreamer could not be initialised";
    });
    if (!failure.empty())
        throw std::runtime_error(failure);
}

} // namespace platform::media
