#pragma once
// Move-only owners of the GStreamer and GLib handles the media layer holds. Each releases its
// handle in its destructor; none of them throws.

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <utility>

namespace platform::media {

// Owns one reference to a GObject-derived instance (GstDiscoverer, GstDiscovererInfo, ...).
template <typename T>
class GObjectRef {
public:
    GObjectRef() noexcept = default;
    // Takes over a reference the caller owns.
    explicit GObjectRef(T* owned) noexcept : handle_(owned) {}
    ~GObjectRef() { reset(); }
    GObjectRef(GObjectRef&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    GObjectRef& operator=(GObjectRef&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;

    T* get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }
    void reset() noexcept {
        if (handle_ != nullptr)
            g_object_unref(std::exchange(handle_, nullptr));
    }

private:
    T* handle_ = nullptr;
};

// Owns one reference to a GstCaps.
class CapsRef {
public:
    explicit CapsRef(GstCaps* owned) noexcept : caps_(owned) {}
    ~CapsRef() {
        if (caps_ != nullptr)
            gst_caps_unref(caps_);
    }
    CapsRef(CapsRef&& other) noexcept : caps_(std::exchange(other.caps_, nullptr)) {}
    CapsRef& operator=(CapsRef&&) = delete;
    CapsRef(const CapsRef&) = delete;
    CapsRef& operator=(const CapsRef&) = delete;

    GstCaps* get() const noexcept { return caps_; }
    explicit operator bool() const noexcept { return caps_ != nullptr; }

private:
    GstCaps* caps_;
};

// Owns the list of stream infos a discoverer info hands out, and the references in it.
class StreamInfoList {
public:
    explicit StreamInfoList(GList* owned) noexcept : list_(owned) {}
    ~StreamInfoList() {
        if (list_ != nullptr)
            gst_discoverer_stream_info_list_free(list_);
    }
    StreamInfoList(StreamInfoList&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}
    StreamInfoList& operator=(StreamInfoList&&) = delete;
    StreamInfoList(const StreamInfoList&) = delete;
    StreamInfoList& operator=(const StreamInfoList&) = delete;

    GList* get() const noexcept { return list_; }

private:
    GList* list_;
};

// Owns a string that GLib allocated.
class GCharPtr {
public:
    explicit GCharPtr(gchar* owned) noexcept : text_(owned) {}
    ~GCharPtr() { g_free(text_); }
    GCharPtr(GCharPtr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
    GCharPtr& operator=(GCharPtr&&) = delete;
    GCharPtr(const GCharPtr&) = delete;
    GCharPtr& operator=(const GCharPtr&) = delete;

    const gchar* get() const noexcept { return text_; }
    explicit operator bool() const noexcept { return text_ != nullptr; }

private:
    gchar* text_;
};

// Owns a GError that a call filled in; pass out() to the call.
class GErrorPtr {
public:
    GErrorPtr() noexcept = default;
    ~GErrorPtr() {
        if (error_ != nullptr)
            g_error_free(error_);
    }
    GErrorPtr(const GErrorPtr&) = delete;
    GErrorPtr& operator=(const GErrorPtr&) = delete;

    GError** out() noexcept { return &error_; }
    explicit operator bool() const noexcept { return error_ != nullptr; }
    const char* message() const noexcept { return error_ != nullptr ? error_->message : ""; }

private:
    GError* error_ = nullptr;
};

} // namespace platform::media
