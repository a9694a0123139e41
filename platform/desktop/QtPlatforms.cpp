#include "desktop/QtPlatforms.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace platform::desktop {

namespace {

// Where Qt looks for platform plug-ins, in its own order.
QStringList PlatformPluginFolders() {
    QStringList folders;
    if (const char* direct = std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"))
        folders << QString::fromLocal8Bit(direct);
    if (const char* extra = std::getenv("QT_PLUGIN_PATH"))
        for (const auto& folder : QString::fromLocal8Bit(extra).split(u':', Qt::SkipEmptyParts))
            folders << folder + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    // Qt also looks beside the program itself.
    folders << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() +
                   QStringLiteral("/platforms");
    return folders;
}

void AddKeys(const QString& pluginFile, std::vector<std::string>& names) {
    const QPluginLoader plugin(pluginFile);
    const auto keys = plugin.metaData().value(QStringLiteral("MetaData")).toObject()
                          .value(QStringLiteral("Keys")).toArray();
    for (const auto& key : keys)
        if (const auto name = key.toString(); !name.isEmpty())
            names.push_back(name.toLower().toStdString());
}

} // namespace

std::vector<std::string> InstalledQtPlatforms() {
    std::vector<std::string> names;
    for (const auto& folder : PlatformPluginFolders()) {
        const QDir plugins(folder);
        for (const auto& file : plugins.entryList({QStringLiteral("*.so")}, QDir::Files))
            AddKeys(plugins.filePath(file), names);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool ShowsNoWindows(std::string_view platformName) {
    return platformName == "offscreen" || platformName == "minimal";
}

} // namespace platform::desktop
