#pragma once
// The program's title: the name its message boxes and About box show.
//
// It is kept as Qt's application name, not its display name: on X11 Qt appends a display name
// to every window title ("User Manager — Halvik"), and the windows' captions must stand alone.

#include <QString>

namespace platform::desktop {

void SetApplicationTitle(const QString& title);

} // namespace platform::desktop
