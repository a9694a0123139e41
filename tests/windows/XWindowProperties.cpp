#include "windows/XWindowProperties.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace windowchecks {
namespace {

constexpr std::uint32_t kMotifFunctionsFlag = 1;
constexpr std::uint32_t kMotifFunctionAll = 1;
constexpr std::uint32_t kMotifFunctionMaximise = 16;
constexpr std::uint32_t kNormalHintsMinSize = 16;
constexpr std::uint32_t kNormalHintsMaxSize = 32;

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// The property's bytes, empty when the window has none.
std::vector<char> Property(QWidget& window, const char* name) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return {};
    const auto cookie = xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()),
                                         Atom(connection, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply)
        return {};
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::vector<char>(bytes, bytes + xcb_get_property_value_length(reply.get()));
}

std::vector<std::uint32_t> Cardinals(QWidget& window, const char* name) {
    const auto bytes = Property(window, name);
    std::vector<std::uint32_t> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

} // namespace

QString ServerTitle(QWidget& window) {
    const auto bytes = Property(window, "_NET_WM_NAME");
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool AllowsMaximise(QWidget& window) {
    const auto hints = Cardinals(window, "_MOTIF_WM_HINTS");
    if (hints.size() < 2 || !(hints[0] & kMotifFunctionsFlag))
        return true;
    // With "all" set, the bits name the functions taken away.
    const bool all = hints[1] & kMotifFunctionAll;
    const bool named = hints[1] & kMotifFunctionMaximise;
    return all != named;
}

std::optional<std::pair<QSize, QSize>> SizeLimits(QWidget& window) {
    // flags, x, y, width, height, min width, min height, max width, max height, ...
    const auto hints = Cardinals(window, "WM_NORMAL_HINTS");
    if (hints.size() < 9 || !(hints[0] & kNormalHintsMinSize) || !(hints[0] & kNormalHintsMaxSize))
        return std::nullopt;
    return std::make_pair(QSize(int(hints[5]), int(hints[6])), QSize(int(hints[7]), int(hints[8])));
}

} // namespace windowchecks
