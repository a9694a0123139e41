#pragma once
// A tab widget whose tabs take half the usual padding beside their captions, so that the colour
// picker's six pages show their tabs side by side in the dialog's fixed width, without scroll
// arrows and with every caption whole.

#include <QTabWidget>

class CompactTabWidget final : public QTabWidget {
public:
    explicit CompactTabWidget(QWidget* parent = nullptr);
};
