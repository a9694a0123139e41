#include "desktop/ButtonKeys.h"

#include <QPushButton>

namespace platform::desktop {

void FocusedButtonsTakeReturn(QWidget& window) {
    // Outside a dialog an auto-default button clicks on Return only while focused; it never
    // becomes a default that Return in another control would press.
    for (QPushButton* button : window.findChildren<QPushButton*>())
        button->setAutoDefault(true);
}

} // namespace platform::desktop
