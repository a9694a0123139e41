/*
 * Owns the Xlib resources used for screen capture: XDisplay holds a connection, XImageHandle holds
 * an XImage, and XShmImage builds an image whose pixels sit in a System V segment the server
 * writes into. Requests the server may refuse run under an ErrorTrap, which turns a protocol error
 * into a false or empty result. XShmImage's constructor goes in a fixed order: create the image,
 * make and map the segment, then attach it on the server. Each failure undoes the earlier steps
 * before throwing.
 */
#include "image/XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <mutex>
#include <stdexcept>
#include <utility>

namespace platform::image {

namespace {

// Xlib reports protocol errors through one process-wide handler whose default ends the
// process. While a call that may be refused runs, ours only notes the error; the mutex keeps
// two such calls from swapping handlers under each other.
std::mutex trapMutex;
// Written only by NoteError and read only while trapMutex is held.
bool trappedError = false;

int NoteError(Display*, XErrorEvent*) {
    trappedError = true;
    return 0;
}

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : lock_(trapMutex), display_(display) {
        // This sync delivers errors from earlier requests to the previous handler, so they are not
        // charged to the trapped call.
        XSync(display_, False);
        trappedError = false;
        previous_ = XSetErrorHandler(NoteError);
    }
    // The body runs before lock_ is released, so the handler is restored under the mutex.
    ~ErrorTrap() { XSetErrorHandler(previous_); }
    // Waits for the server's answers; true when one of them was an error.
    bool Failed() {
        XSync(display_, False);
        return trappedError;
    }

private:
    std::lock_guard<std::mutex> lock_;
    Display* display_;
    XErrorHandler previous_ = nullptr;
};

} // namespace

XDisplay::XDisplay(const std::string& name)
    : display_(XOpenDisplay(name.empty() ? nullptr : name.c_str())) {
    if (display_ == nullptr)
        throw std::runtime_error("Cannot open display " + (name.empty() ? std::string("$DISPLAY") : name));
}

XDisplay::~XDisplay() {
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

XDisplay::XDisplay(XDisplay&& other) noexcept : display_(std::exchange(other.display_, nullptr)) {}

XImageHandle::~XImageHandle() {
    if (image_ != nullptr)
        XDestroyImage(image_);
}

XImageHandle::XImageHandle(XImageHandle&& other) noexcept : image_(std::exchange(other.image_, nullptr)) {}

// The self-move check stops it from destroying the image it would then keep.
XImageHandle& XImageHandle::operator=(XImageHandle&& other) noexcept {
    if (this != &other) {
        if (image_ != nullptr)
            XDestroyImage(image_);
        image_ = std::exchange(other.image_, nullptr);
    }
    return *this;
}

XImageHandle GetRootImage(const XDisplay& display, int width, int height) {
    Display* x = display.Get();
    ErrorTrap trap(x);
    XImageHandle image(XGetImage(x, DefaultRootWindow(x), 0, 0, width, height, AllPlanes, ZPixmap));
    // On a reported error, any image made is destroyed on return and an empty handle goes back.
    if (trap.Failed())
        return {};
    return image;
}

struct XShmImage::Segment {
    XShmSegmentInfo info{};
};

XShmImage::XShmImage(const XDisplay& display, int width, int height) : display_(display.Get()) {
    if (!XShmQueryExtension(display_))
        throw std::runtime_error("the X server has no shared-memory images");
    const int screen = DefaultScreen(display_);
    segment_ = std::make_unique<Segment>();
    // No pixel memory yet: the segment below provides it, and its size comes from this image's
    // bytes_per_line.
    image_ = XImageHandle(XShmCreateImage(display_, DefaultVisual(display_, screen),
                                          DefaultDepth(display_, screen), ZPixmap, nullptr,
                                          &segment_->info, width, height));
    if (!image_) {
        throw std::runtime_error("XShmCreateImage failed");
    }
    // For example, 1920 pixels at 32 bits give 7680 bytes per line, times 1080 lines is 8,294,400
    // bytes.
    segment_->info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * height,
                                  IPC_CREAT | 0600);
    if (segment_->info.shmid < 0) {
        throw std::runtime_error("shmget failed");
    }
    segment_->info.shmaddr = image_->data = static_cast<char*>(shmat(segment_->info.shmid, nullptr, 0));
    // Marked for removal at once: the segment goes with the last detach, even after a crash.
    shmctl(segment_->info.shmid, IPC_RMID, nullptr);
    if (segment_->info.shmaddr == reinterpret_cast<char*>(-1)) {
        // Cleared because image_'s destructor still runs when the constructor throws, and this
        // memory is not XDestroyImage's to free.
        image_->data = nullptr;
        throw std::runtime_error("shmat failed");
    }
    segment_->info.readOnly = False;
    ErrorTrap trap(display_);
    // An attach error arrives only after a sync, which Failed performs.
    attached_ = XShmAttach(display_, &segment_->info) && !trap.Failed();
    if (!attached_) {
        shmdt(segment_->info.shmaddr);
        image_->data = nullptr;
        throw std::runtime_error("the X server cannot attach our shared memory");
    }
}

XShmImage::~XShmImage() {
    if (attached_) {
        XShmDetach(display_, &segment_->info);
        // The sync makes the server detach before our own shmdt below.
        XSync(display_, False);
    }
    shmdt(segment_->info.shmaddr);
    image_->data = nullptr;  // not malloc'd: XDestroyImage must not free it
}

bool XShmImage::CopyRoot() noexcept {
    ErrorTrap trap(display_);
    const bool done = XShmGetImage(display_, DefaultRootWindow(display_), image_.Get(), 0, 0, AllPlanes);
    // Both must hold: the call's result and the absence of a trapped error.
    return !trap.Failed() && done;
}

} // namespace platform::image
