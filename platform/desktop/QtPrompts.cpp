#include "desktop/QtPrompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

namespace platform::desktop {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QMessageBox::Icon IconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

struct ButtonPair {
    Button ours;
    QMessageBox::StandardButton qt;
};

constexpr ButtonPair kButtons[] = {
    {Button::Ok, QMessageBox::Ok},       {Button::Cancel, QMessageBox::Cancel},
    {Button::Yes, QMessageBox::Yes},     {Button::No, QMessageBox::No},
    {Button::Abort, QMessageBox::Abort}, {Button::Retry, QMessageBox::Retry},
    {Button::Ignore, QMessageBox::Ignore},
};

} // namespace

Button QtPrompts::Message(const MessageRequest& request) {
    QMessageBox box(IconOf(request.kind), Q(request.title), Q(request.text), QMessageBox::NoButton,
                    parent_);
    QMessageBox::StandardButton first = QMessageBox::NoButton;
    for (const auto& pair : kButtons) {
        if (request.buttons & static_cast<unsigned>(pair.ours)) {
            box.addButton(pair.qt);
            if (first == QMessageBox::NoButton)
                first = pair.qt;
        }
    }
    if (first == QMessageBox::NoButton) {
        box.addButton(QMessageBox::Ok);
        first = QMessageBox::Ok;
    }
    QMessageBox::StandardButton preferred = first;
    for (const auto& pair : kButtons)
        if (pair.ours == request.defaultButton)
            preferred = pair.qt;
    box.setDefaultButton(preferred);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto& pair : kButtons)
        if (pair.qt == pressed)
            return pair.ours;
    return Button::None;
}

std::optional<std::string> QtPrompts::Input(const std::string& title, const std::string& prompt,
                                            const std::string& value) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent_, Q(title), Q(prompt), QLineEdit::Normal, Q(value), &ok);
    if (!ok)
        return std::nullopt;
    return text.toStdString();
}

std::vector<std::string> QtPrompts::OpenFiles(const FileRequest& request) {
    QString start = Q(request.folder);
    if (!request.fileName.empty())
        start = start.isEmpty() ? Q(request.fileName) : start + "/" + Q(request.fileName);
    QStringList chosen;
    if (request.multiSelect) {
        chosen = QFileDialog::getOpenFileNames(parent_, Q(request.title), start,
                                               QtNameFilter(request.filter));
    } else {
        const QString one = QFileDialog::getOpenFileName(parent_, Q(request.title), start,
                                                         QtNameFilter(request.filter));
        if (!one.isEmpty())
            chosen << one;
    }
    std::vector<std::string> result;
    for (const QString& name : chosen)
        result.push_back(name.toStdString());
    return result;
}

std::optional<std::string> QtPrompts::SaveFile(const FileRequest& request) {
    QString start = Q(request.folder);
    if (!request.fileName.empty())
        start = start.isEmpty() ? Q(request.fileName) : start + "/" + Q(request.fileName);
    const QString chosen = QFileDialog::getSaveFileName(parent_, Q(request.title), start,
                                                        QtNameFilter(request.filter));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.toStdString();
}

std::optional<std::string> QtPrompts::ChooseFolder(const std::string& title,
                                                   const std::string& startFolder) {
    const QString chosen =
        QFileDialog::getExistingDirectory(parent_, Q(title), Q(startFolder));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.toStdString();
}

namespace {

// The old descriptions usually name their masks already ("Playlist Files (*.m3u)"); Qt shows
// the masks it is given after the description, so those brackets go and the masks show once.
QString WithoutMaskList(const QString& description) {
    const QString trimmed = description.trimmed();
    const qsizetype open = trimmed.lastIndexOf('(');
    if (open < 0 || !trimmed.endsWith(')') || !trimmed.mid(open).contains('*'))
        return trimmed;
    return trimmed.left(open).trimmed();
}

} // namespace

QString QtNameFilter(const std::string& oldFilter) {
    if (oldFilter.empty())
        return {};
    const QStringList parts = Q(oldFilter).split('|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks;
        for (const QString& mask : parts[i + 1].split(';', Qt::SkipEmptyParts))
            masks << mask.trimmed();
        masks.removeAll(QString());
        entries << WithoutMaskList(parts[i]) + " (" + masks.join(' ') + ")";
    }
    return entries.join(";;");
}

} // namespace platform::desktop
