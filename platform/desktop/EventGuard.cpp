#include "desktop/EventGuard.h"

#include "desktop/ControlOutlineStyle.h"

#include <QGuiApplication>

namespace platform::desktop {

std::string DefaultErrorText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

void ShowDefaultError(Prompts& prompts, std::exception_ptr error) {
    std::string message = "An unknown error occurred";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    MessageRequest request;
    request.title = QGuiApplication::applicationDisplayName().toStdString();
    request.text = DefaultErrorText(message);
    request.kind = MessageKind::Error;
    request.buttons = static_cast<unsigned>(Button::Ok);
    prompts.Message(request);
}

bool RunGuarded(Prompts& prompts, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (...) {
        ShowDefaultError(prompts, std::current_exception());
        return false;
    }
}

GuardedApplication::GuardedApplication(int& argc, char** argv, Prompts& prompts)
    : QApplication(argc, argv), prompts_(prompts) {
    UseControlOutlineStyle();
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowDefaultError(prompts_, std::current_exception());
        return false;
    }
}

} // namespace platform::desktop
