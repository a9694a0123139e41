#pragma once
// Move-only owners of the GStreamer and GLib handles the media layer holds. `GstRef<T>` owns
// one reference of an object (element, pad, bus, clock, device, discoverer), a mini object
// (caps, message, sample, buffer, event) or a structure; `RefList<T>` owns a list of such
// references as a call hands it out. Each releases what it owns in its destructor; none of
// them throws. The code above them never unrefs or frees a handle itself.

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <cstddef>
#include <iterator>
#include <utility>

namespace platform::media {

// How one reference of a type is released, and (where the type counts references) taken and
// sunk. Every type a GstRef may hold is listed below.
template <typename T>
struct RefTraits;

namespace detail {

struct GstObjectTraits {
    static void Release(gpointer object) noexcept { gst_object_unref(object); }
    static void Take(gpointer object) noexcept { gst_object_ref(object); }
    static void Sink(gpointer object) noexcept { gst_object_ref_sink(object); }
};

struct GObjectTraits {
    static void Release(gpointer object) noexcept { g_object_unref(object); }
    static void Take(gpointer object) noexcept { g_object_ref(object); }
    static void Sink(gpointer object) noexcept { g_object_ref_sink(object); }
};

struct MiniObjectTraits {
    static void Release(gpointer object) noexcept { gst_mini_object_unref(GST_MINI_OBJECT_CAST(object)); }
    static void Take(gpointer object) noexcept { gst_mini_object_ref(GST_MINI_OBJECT_CAST(object)); }
};

// A structure counts no references: it has one owner, who frees it.
struct StructureTraits {
    static void Release(gpointer structure) noexcept { gst_structure_free(static_cast<GstStructure*>(structure)); }
};

} // namespace detail

template <> struct RefTraits<GstObject> : detail::GstObjectTraits {};
template <> struct RefTraits<GstElement> : detail::GstObjectTraits {};
template <> struct RefTraits<GstPad> : detail::GstObjectTraits {};
template <> struct RefTraits<GstBus> : detail::GstObjectTraits {};
template <> struct RefTraits<GstClock> : detail::GstObjectTraits {};
template <> struct RefTraits<GstDevice> : detail::GstObjectTraits {};
template <> struct RefTraits<GstDeviceMonitor> : detail::GstObjectTraits {};
template <> struct RefTraits<GstDiscoverer> : detail::GObjectTraits {};
template <> struct RefTraits<GstDiscovererInfo> : detail::GObjectTraits {};
template <> struct RefTraits<GstDiscovererStreamInfo> : detail::GObjectTraits {};
template <> struct RefTraits<GstCaps> : detail::MiniObjectTraits {};
template <> struct RefTraits<GstMessage> : detail::MiniObjectTraits {};
template <> struct RefTraits<GstSample> : detail::MiniObjectTraits {};
template <> struct RefTraits<GstBuffer> : detail::MiniObjectTraits {};
template <> struct RefTraits<GstEvent> : detail::MiniObjectTraits {};
template <> struct RefTraits<GstStructure> : detail::StructureTraits {};

// Owns one reference of a T (or nothing). Made by Adopt, Ref or Sink below.
template <typename T>
class GstRef {
public:
    GstRef() noexcept = default;
    ~GstRef() { reset(); }
    GstRef(GstRef&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    GstRef& operator=(GstRef&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    GstRef(const GstRef&) = delete;
    GstRef& operator=(const GstRef&) = delete;

    // Takes over a reference the caller owns: what a call returns as "transfer full".
    static GstRef Adopt(T* owned) noexcept {
        GstRef ref;
        ref.handle_ = owned;
        return ref;
    }
    // Takes a reference of its own to a borrowed handle ("transfer none").
    static GstRef Ref(T* borrowed) noexcept
        requires requires(T* handle) { RefTraits<T>::Take(handle); }
    {
        if (borrowed != nullptr)
            RefTraits<T>::Take(borrowed);
        return Adopt(borrowed);
    }
    // Makes a new object's floating reference ours ("transfer floating": new elements, parsed
    // bins); a bin it is added to then takes a reference of its own.
    static GstRef Sink(T* floating) noexcept
        requires requires(T* handle) { RefTraits<T>::Sink(handle); }
    {
        if (floating != nullptr)
            RefTraits<T>::Sink(floating);
        return Adopt(floating);
    }

    T* get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }
    // Hands the reference on to a call that takes it over.
    [[nodiscard]] T* release() noexcept { return std::exchange(handle_, nullptr); }
    void reset() noexcept {
        if (handle_ != nullptr)
            RefTraits<T>::Release(std::exchange(handle_, nullptr));
    }

private:
    T* handle_ = nullptr;
};

template <typename T>
GstRef<T> Adopt(T* owned) noexcept {
    return GstRef<T>::Adopt(owned);
}

template <typename T>
GstRef<T> Ref(T* borrowed) noexcept {
    return GstRef<T>::Ref(borrowed);
}

template <typename T>
GstRef<T> Sink(T* floating) noexcept {
    return GstRef<T>::Sink(floating);
}

using ElementRef = GstRef<GstElement>;
using PadRef = GstRef<GstPad>;
using CapsRef = GstRef<GstCaps>;

// Owns a list of references of T that a call handed out with the list ("transfer full":
// device monitors, discoverer infos), and the references in it.
template <typename T>
class RefList {
public:
    explicit RefList(GList* owned) noexcept : list_(owned) {}
    ~RefList() {
        g_list_free_full(list_, [](gpointer item) { RefTraits<T>::Release(item); });
    }
    RefList(RefList&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}
    RefList& operator=(RefList&&) = delete;
    RefList(const RefList&) = delete;
    RefList& operator=(const RefList&) = delete;

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = T*;

        iterator() noexcept = default;
        explicit iterator(GList* item) noexcept : item_(item) {}
        T* operator*() const noexcept { return static_cast<T*>(item_->data); }
        iterator& operator++() noexcept {
            item_ = item_->next;
            return *this;
        }
        iterator operator++(int) noexcept {
            iterator before = *this;
            item_ = item_->next;
            return before;
        }
        bool operator==(const iterator&) const noexcept = default;

    private:
        GList* item_ = nullptr;
    };

    iterator begin() const noexcept { return iterator(list_); }
    iterator end() const noexcept { return iterator(); }
    bool empty() const noexcept { return list_ == nullptr; }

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

// Owns a clock wait: a wait still scheduled is unscheduled before the id is released.
class ClockWait {
public:
    ClockWait() noexcept = default;
    explicit ClockWait(GstClockID id) noexcept : id_(id) {}
    ~ClockWait() { Reset(); }
    ClockWait(ClockWait&& other) noexcept : id_(std::exchange(other.id_, nullptr)) {}
    ClockWait& operator=(ClockWait&& other) noexcept {
        if (this != &other) {
            Reset();
            id_ = std::exchange(other.id_, nullptr);
        }
        return *this;
    }

    GstClockID get() const noexcept { return id_; }
    explicit operator bool() const noexcept { return id_ != nullptr; }

private:
    void Reset() noexcept {
        if (id_ == nullptr)
            return;
        gst_clock_id_unschedule(id_);
        gst_clock_id_unref(id_);
        id_ = nullptr;
    }

    GstClockID id_ = nullptr;
};

} // namespace platform::media
