#include "SkinMenu.h"

#include "files/Wildcard.h"
#include "text/CaseFold.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QString>

#include <algorithm>
#include <filesystem>

namespace {

// The group that makes the items of one parent item exclusive; created with the first item.
QActionGroup* SkinGroupOf(QMenu& parent) {
    static const char* const kGroupName = "skinMenuGroup";
    if (auto* group = parent.findChild<QActionGroup*>(kGroupName, Qt::FindDirectChildrenOnly))
        return group;
    auto* group = new QActionGroup(&parent);
    group->setObjectName(kGroupName);
    group->setExclusive(true);
    return group;
}

std::string FileNamePart(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::vector<std::string> SkinFileNames(const std::string& skinsPath) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(skinsPath, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!platform::files::MatchesMask(name, "*.skn"))
            continue;
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

void FillSkinMenu(QMenu& parent, const std::string& skinsPath, const std::string& currentSkinFile,
                  const std::function<void(QAction*)>& onClick) {
    for (const std::string& name : SkinFileNames(skinsPath))
        AddSkinMenuItem(parent, name, currentSkinFile, onClick);
}

QAction* AddSkinMenuItem(QMenu& parent, const std::string& fileName,
                         const std::string& currentSkinFile,
                         const std::function<void(QAction*)>& onClick) {
    QString caption = QString::fromStdString(fileName);
    caption.replace("&", "&&");
    auto* item = new QAction(caption, &parent);
    item->setData(QString::fromStdString(fileName));
    item->setCheckable(true);
    SkinGroupOf(parent)->addAction(item);
    parent.addAction(item);
    item->setChecked(platform::text::EqualsIgnoreCase(fileName, FileNamePart(currentSkinFile)));
    QObject::connect(item, &QAction::triggered, item, [item, onClick] {
        if (onClick)
            onClick(item);
    });
    return item;
}

void PopupMenuItemsClick(QAction& item, TSkinData& skin, const ProgramPaths& paths) {
    item.setChecked(true);
    SelectSkinFileName(skin, item.data().toString().toStdString(), paths);
    SaveSkinSetting(skin, paths);
}
