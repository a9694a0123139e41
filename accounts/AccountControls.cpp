#include "AccountControls.h"

#include "AccessBoxes.h"
#include "ProfileNames.h"
#include "UserNameRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>

#include <QLineEdit>
#include <QValidator>

namespace {

class UserNameValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override {
        QString kept;
        kept.reserve(input.size());
        int cursor = position;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || IsFilteredNameChar(c.unicode())) {
                if (i < position)
                    --cursor;
                continue;
            }
            kept.append(c);
        }
        input = kept;
        position = cursor;
        return Acceptable;
    }
};

} // namespace

void InstallUserNameFilter(QLineEdit& edit) {
    edit.setValidator(new UserNameValidator(&edit));
}

QComboBox* NewProfileBox(bool video) {
    auto* box = new QComboBox;
    box->setEditable(true); // a name not in the list may be typed
    std::vector<std::string> names;
    video ? VideoProfileNames(names) : AudioProfileNames(names);
    for (const auto& name : names)
        box->addItem(QString::fromStdString(name));
    return box;
}

void AddAccessBoxes(QGridLayout& grid, std::array<QCheckBox*, 8>& boxes) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        boxes[i] = new QCheckBox(QString::fromLatin1(kAccessBoxes[i].Caption));
        grid.addWidget(boxes[i], static_cast<int>(i % 4), static_cast<int>(i / 4));
    }
}
