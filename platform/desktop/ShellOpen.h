#pragma once
// Opens a document, a web address or a mail address with the user's default application.

#include <QUrl>

#include <filesystem>
#include <functional>

namespace platform::desktop {

// What opening means; programs use the desktop's own opener, tests put a recorder in its place.
using UrlOpener = std::function<bool(const QUrl&)>;

// QDesktopServices::openUrl. Returns whether an application accepted the address.
bool OpenWithDesktop(const QUrl& url);

// The document `path` in the default application for its type.
bool ShellOpen(const std::filesystem::path& path, const UrlOpener& opener = OpenWithDesktop);

} // namespace platform::desktop
