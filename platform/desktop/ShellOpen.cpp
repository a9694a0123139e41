#include "desktop/ShellOpen.h"

#include <QDesktopServices>
#include <QString>

namespace platform::desktop {

bool OpenWithDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool ShellOpen(const std::filesystem::path& path, const UrlOpener& opener) {
    return opener(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

} // namespace platform::desktop
