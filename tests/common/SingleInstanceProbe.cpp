// A stand-in for a desktop program's main block, for the two-process single-start test:
//   single_instance_probe <lock folder> hidden|minimized|normal
// The first copy prints "ready" once its window can be reached, then one line per message its
// window acted on; a later copy prints "handed over 1" (or 0) and ends with exit status 0.
#include "SingleInstance.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: single_instance_probe <lock folder> hidden|minimized|normal\n";
        return 2;
    }
    const std::string mode = argv[2];

    SingleInstance instance(argv[0], LibraryInstanceMessage, argv[1]);
    if (!instance.BecomeRunningInstance()) {
        std::cout << "handed over " << instance.HandOver() << std::endl;
        return 0;
    }

    QWidget window;
    window.resize(200, 100);
    if (mode == "minimized")
        window.showMinimized();
    else if (mode == "normal")
        window.show();
    instance.Attach(window, [&window](int wParam, int lParam) {
        std::cout << "restore " << wParam << ' ' << lParam << std::endl;
        window.showNormal();
        QTimer::singleShot(0, &window, [&window] {
            std::cout << "state visible=" << window.isVisible()
                      << " minimized=" << window.isMinimized() << std::endl;
        });
    });
    std::cout << "ready" << std::endl;
    return application.exec();
}
