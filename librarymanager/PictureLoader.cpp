#include "PictureLoader.h"

#include <QFileInfo>
#include <QImageReader>

#include <stdexcept>

QImage LoadPicture(const std::filesystem::path& file) {
    const QString name = QString::fromStdString(file.string());
    QImageReader byContent(name);
    byContent.setDecideFormatFromContent(true);
    QImage picture = byContent.read();
    if (!picture.isNull())
        return picture;
    QImageReader byExtension(name, QFileInfo(name).suffix().toLatin1());
    picture = byExtension.read();
    if (picture.isNull())
        throw std::runtime_error(name.toStdString() + ": " + byExtension.errorString().toStdString());
    return picture;
}
