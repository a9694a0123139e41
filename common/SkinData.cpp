#include "SkinData.h"

#include "files/PathNames.h"
#include "files/ReadFile.h"
#include "text/Encoding.h"

#include <QApplication>
#include <QString>

namespace {

void ApplyToApplication(const std::string& styleSheet) {
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        application->setStyleSheet(QString::fromStdString(styleSheet));
}

} // namespace

TSkinData::TSkinData() : FApply(ApplyToApplication) {}

TSkinData::TSkinData(Applier apply) : FApply(std::move(apply)) {}

void TSkinData::SetSkinFile(const std::string& fileName) {
    std::string styleSheet;
    if (!fileName.empty()) {
        const auto bytes =
            platform::files::ReadFileBytes(platform::files::ResolveNoCase(fileName));
        styleSheet = platform::text::DecodeText(bytes);
    }
    FApply(styleSheet);
    FSkinFile = fileName;
}
