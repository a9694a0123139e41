#pragma once
// A connection to an X server, and the shared-memory image that copies its screen fast.

#include <memory>
#include <string>

typedef struct _XDisplay Display;
struct _XImage;

namespace platform::image {

// Owns one X server connection; the constructor throws std::runtime_error when the server
// named by `name` (empty: $DISPLAY) cannot be reached.
class XDisplay {
public:
    explicit XDisplay(const std::string& name = {});
    ~XDisplay();
    XDisplay(XDisplay&& other) noexcept;
    XDisplay& operator=(XDisplay&&) = delete;
    XDisplay(const XDisplay&) = delete;

    Display* Get() const noexcept { return display_; }

private:
    Display* display_ = nullptr;
};

// Owns an XImage (its pixels too); null when none was made.
class XImageHandle {
public:
    XImageHandle() = default;
    explicit XImageHandle(_XImage* image) noexcept : image_(image) {}
    ~XImageHandle();
    XImageHandle(XImageHandle&& other) noexcept;
    XImageHandle& operator=(XImageHandle&& other) noexcept;

    _XImage* Get() const noexcept { return image_; }
    _XImage* operator->() const noexcept { return image_; }
    explicit operator bool() const noexcept { return image_ != nullptr; }

private:
    _XImage* image_ = nullptr;
};

// The root window's rectangle at 0,0 copied with XGetImage; null when the server refused.
XImageHandle GetRootImage(const XDisplay& display, int width, int height);

// An XImage in a System V shared-memory segment attached to the X server (MIT-SHM): the
// server writes the screen straight into our memory. Owns the image, the segment and the
// attachment; the constructor throws std::runtime_error when the server or the system
// refuses any of them (a remote server, a container without shared IPC).
class XShmImage {
public:
    XShmImage(const XDisplay& display, int width, int height);
    ~XShmImage();
    XShmImage(const XShmImage&) = delete;
    XShmImage& operator=(const XShmImage&) = delete;

    // Copies the root window's rectangle at 0,0 into the image; false when the server refused.
    bool CopyRoot() noexcept;
    _XImage* Get() const noexcept { return image_.Get(); }

private:
    Display* display_;
    XImageHandle image_;
    struct Segment;
    std::unique_ptr<Segment> segment_;
    bool attached_ = false;
};

} // namespace platform::image
