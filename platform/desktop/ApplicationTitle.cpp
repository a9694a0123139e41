#include "desktop/ApplicationTitle.h"

#include <QCoreApplication>

namespace platform::desktop {

void SetApplicationTitle(const QString& title) { QCoreApplication::setApplicationName(title); }

} // namespace platform::desktop
