#pragma once
// An exception that escapes an event handler is reported the way the old programs reported it,
// in an error box captioned with the application's title, and the program goes on running.

#include "desktop/Prompts.h"

#include <QApplication>

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace platform::desktop {

// The text of the error box: the exception's message, with a full stop added when it ends in a
// character above "." (the old programs did the same, so messages ending in "." or "!" keep it).
std::string DefaultErrorText(std::string_view message);

// Shows the error box for `error` (std::exception's what(), or a general text for others).
void ShowDefaultError(Prompts& prompts, std::exception_ptr error);

// Runs `handler`; an exception it throws is shown with ShowDefaultError and swallowed.
// Returns whether the handler ran to its end. Slots wrap their body in it so that no exception
// unwinds through Qt's own frames.
bool RunGuarded(Prompts& prompts, const std::function<void()>& handler);

// The application object of every desktop program: events whose handlers throw end in the
// error box instead of ending the program, and check boxes, radio buttons and sliders show
// their outlines under every skin (ControlOutlineStyle).
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv, Prompts& prompts);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    Prompts& prompts_;
};

} // namespace platform::desktop
