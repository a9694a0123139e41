#include "AccountControls.h"

#include "AccessBoxes.h"
#include "ProfileNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>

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
