#pragma once
// What a window tells the X server about itself, read back from the server: its title and the
// hints a window manager builds the frame from.

#include <QSize>
#include <QString>

#include <optional>

class QWidget;

namespace windowchecks {

// _NET_WM_NAME: the title the window manager shows.
QString ServerTitle(QWidget& window);

// Whether _MOTIF_WM_HINTS leaves the maximise function to the window manager (no functions
// hint at all, or one that includes maximise).
bool AllowsMaximise(QWidget& window);

// WM_NORMAL_HINTS: the minimum and maximum size, when the window gives both.
std::optional<std::pair<QSize, QSize>> SizeLimits(QWidget& window);

} // namespace windowchecks
