#pragma once
// The prompts of a running program: Qt message boxes and dialogs, modal to a parent window.

#include "desktop/Prompts.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform::desktop {

class QtPrompts final : public Prompts {
public:
    // Dialogs are centred on `parent` while it lives; without one, on the screen.
    explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}

    void SetParent(QWidget* parent) { parent_ = parent; }

    Button Message(const MessageRequest& request) override;
    std::optional<std::string> Input(const std::string& title, const std::string& prompt,
                                     const std::string& value) override;
    std::vector<std::string> OpenFiles(const FileRequest& request) override;
    std::optional<std::string> SaveFile(const FileRequest& request) override;
    std::optional<std::string> ChooseFolder(const std::string& title,
                                            const std::string& startFolder) override;

private:
    QPointer<QWidget> parent_;
};

// An old "description|masks|description|masks" filter as a Qt name filter
// ("description (mask mask);;..."). Qt reads the masks from the brackets at the end of each
// entry, so a description that lists its masks itself loses that list for Qt's one.
QString QtNameFilter(const std::string& oldFilter);

} // namespace platform::desktop
