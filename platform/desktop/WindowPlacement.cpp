#include "desktop/WindowPlacement.h"

#include "desktop/ScreenFit.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <cstdint>
#include <limits>

namespace platform::desktop {
namespace {

constexpr int kNormal = 0;
constexpr int kMaximized = 2;

bool OnSomeScreen(const QRect& rect) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(rect))
            return true;
    return false;
}

} // namespace

void SaveWindowPlacement(const QWidget& window, platform::data::IniFile& ini,
                         std::string_view section) {
    const bool maximized = window.isMaximized();
    const QRect normal = (maximized || window.isMinimized()) && window.normalGeometry().isValid()
                             ? window.normalGeometry()
                             : window.geometry();
    ini.WriteInteger(section, "Left", normal.x());
    ini.WriteInteger(section, "Top", normal.y());
    ini.WriteInteger(section, "Width", normal.width());
    ini.WriteInteger(section, "Height", normal.height());
    ini.WriteInteger(section, "WindowState", maximized ? kMaximized : kNormal);
}

bool RestoreWindowPlacement(QWidget& window, const platform::data::IniFile& ini,
                            std::string_view section) {
    const auto values = ini.Snapshot(); // one read of the file for the five keys
    const int width = values.ReadInteger(section, "Width", 0);
    const int height = values.ReadInteger(section, "Height", 0);
    const int left = values.ReadInteger(section, "Left", 0);
    const int top = values.ReadInteger(section, "Top", 0);
    // A far edge past the int range is a damaged entry: the rectangle would wrap round.
    constexpr std::int64_t kLimit = std::numeric_limits<int>::max();
    if (width <= 0 || height <= 0 || std::int64_t{left} + width > kLimit ||
        std::int64_t{top} + height > kLimit)
        return false;
    // The screen may be smaller than the one the window was closed on: the placement is
    // moved and shrunk to fit it.
    const QRect stored(left, top, width, height);
    PlaceWithinScreen(window, OnSomeScreen(stored) ? stored : QRect(window.pos(), stored.size()));
    if (values.ReadInteger(section, "WindowState", kNormal) == kMaximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

} // namespace platform::desktop
