#include "media/GstInit.h"

#include <gst/gst.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace platform::media {

void EnsureGstreamer() {
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] {
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            failure = error != nullptr ? error->message : "GStreamer could not be initialised";
            if (error != nullptr)
                g_error_free(error);
        }
    });
    if (!failure.empty())
        throw std::runtime_error(failure);
}

} // namespace platform::media
